#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RawValue.h"
#include "typography/TypographySettings.h"

namespace sentora {

enum class FontDesign { standard, serif, rounded, monospaced };

// The named text styles of the pages, each a fixed size and weight unless the standard look
// leaves text to the system font.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    subheadline,
    callout,
    footnote,
    caption,
    caption2,
    body
};

// What a font request comes to: the system font, or the faces of a bundled family (the first
// face that has a glyph sets it), at a size in points.
struct FontChoice {
    std::vector<std::string> faces;  // empty: the system font
    double pointSize = 13;
    int weight = 400;
    FontDesign design = FontDesign::standard;
    // The family comes in several weights and takes the one asked for, not only its face's.
    bool appliesWeight = false;

    bool isSystem() const { return faces.empty(); }
    friend bool operator==(const FontChoice&, const FontChoice&) = default;
};

// How the user's typography choice turns a request into a font. Pure: the settings and the
// interface script come in.
namespace FontRules {

inline constexpr int regular = 400;
inline constexpr int medium = 500;
inline constexpr int semibold = 600;
inline constexpr int bold = 700;
inline constexpr int heavy = 800;

FontChoice font(double pointSize, int weight, FontDesign design, std::optional<tolva::TextRole> role,
                const tolva::TypographySettings& settings, tolva::ScriptGroup script);
FontChoice font(TextStyle style, const tolva::TypographySettings& settings, tolva::ScriptGroup script);
// The heavy stencil face of big titles.
FontChoice stencil(double pointSize, tolva::ScriptGroup script);
// An option's own face as the fonts menus draw its title: semibold at 12 points, scaled and
// weighted as the option needs; the system font for the system option.
FontChoice sample(const tolva::FontOption& option, tolva::ScriptGroup script);
// Whether a window's text without a font of its own takes the body face at 13 points (it keeps
// the system font when the body option is the system font).
bool setsWindowFont(const tolva::TypographySettings& settings, tolva::ScriptGroup script);

}  // namespace FontRules
}  // namespace sentora

template <>
inline constexpr auto tolva::enumCases<sentora::TextStyle> = std::to_array<tolva::EnumCase<sentora::TextStyle>>({
    {sentora::TextStyle::largeTitle, "largeTitle"},
    {sentora::TextStyle::title, "title"},
    {sentora::TextStyle::title2, "title2"},
    {sentora::TextStyle::title3, "title3"},
    {sentora::TextStyle::headline, "headline"},
    {sentora::TextStyle::subheadline, "subheadline"},
    {sentora::TextStyle::callout, "callout"},
    {sentora::TextStyle::footnote, "footnote"},
    {sentora::TextStyle::caption, "caption"},
    {sentora::TextStyle::caption2, "caption2"},
    {sentora::TextStyle::body, "body"},
});

template <>
inline constexpr auto tolva::enumCases<sentora::FontDesign> = std::to_array<tolva::EnumCase<sentora::FontDesign>>({
    {sentora::FontDesign::standard, "default"},
    {sentora::FontDesign::serif, "serif"},
    {sentora::FontDesign::rounded, "rounded"},
    {sentora::FontDesign::monospaced, "monospaced"},
});
