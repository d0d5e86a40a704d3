/*
 * Turns a request for text into a font choice. The font overloads and stencil and sample each pick
 * an option, ask it for a face at a weight and fall back to the system font if it has none;
 * otherwise faceAt settles the final size and weight. Nothing here keeps state.
 */
#include "kit/FontRules.h"

#include "typography/FontCatalog.h"

namespace sentora::FontRules {
namespace {

using tolva::FontOption;
using tolva::ScriptGroup;
using tolva::TextRole;

constexpr double rajdhaniScale = 1.15;
// Arabic is hard to read below this size: text set in a face that covers it gains a point.
constexpr double arabicSmallSize = 13;

// The face of an option at a size, scaled and weighted as the option needs.
FontChoice faceAt(const FontOption& option, const std::string& face, double pointSize, int weight, ScriptGroup script) {
    // The scale comes before the Arabic test: at 12 points rajdhani reaches 13.8 and gains nothing
    // more, while an unscaled face that covers Arabic goes from 12 to 13.
    double size = pointSize * (option.id == "rajdhani" ? rajdhaniScale : 1.0);
    if (script == ScriptGroup::arabic && option.scripts.contains(ScriptGroup::arabic) && size < arabicSmallSize) {
        size += 1;
    }
    const bool appliesWeight = option.id == "changa";
    // Only changa reports the weight asked for. For the others the table is searched backwards
    // from the face name to its own weight, so the result states what the face really is; a name
    // not in the table keeps the weight asked for.
    const int faceWeight = appliesWeight ? weight : [&] {
        for (const auto& [key, name] : option.faces) {
            if (name == face) return key;
        }
        return weight;
    }();
    return {.faces = {face}, .pointSize = size, .weight = faceWeight, .appliesWeight = appliesWeight};
}

struct StyleMeasure {
    double size;
    int weight;
};

StyleMeasure measure(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle: return {26, bold};
        case TextStyle::title: return {22, bold};
        case TextStyle::title2: return {17, semibold};
        case TextStyle::title3: return {15, regular};
        case TextStyle::headline: return {13, semibold};
        case TextStyle::subheadline: return {11, regular};
        case TextStyle::callout: return {12, regular};
        case TextStyle::footnote:
        case TextStyle::caption:
        case TextStyle::caption2: return {10, regular};
        case TextStyle::body: break;
    }
    // Body text leaves the switch to land here, as would a value outside the enum.
    return {13, regular};
}

}  // namespace

FontChoice font(double pointSize, int weight, FontDesign design, std::optional<TextRole> role,
                const tolva::TypographySettings& settings, ScriptGroup script) {
    const FontChoice system{.pointSize = pointSize, .weight = weight, .design = design};
    // Monospaced text returns before the settings are read, so no typography choice changes it.
    if (design == FontDesign::monospaced) return system;
    // Without a given role, weight and size decide which of the user's options applies.
    const auto& option = settings.font(role.value_or(tolva::inferredTextRole(weight, pointSize)), script);
    const auto face = option.face(weight);
    if (!face) return system;
    return faceAt(option, *face, pointSize, weight, script);
}

FontChoice font(TextStyle style, const tolva::TypographySettings& settings, ScriptGroup script) {
    const auto [size, weight] = measure(style);
    // With both roles on the system font the style returns at once, without inferring a role from
    // its size and weight.
    if (settings.font(TextRole::body, script).isSystem() && settings.font(TextRole::heading, script).isSystem()) {
        return {.pointSize = size, .weight = weight};
    }
    return font(size, weight, FontDesign::standard, std::nullopt, settings, script);
}

FontChoice stencil(double pointSize, ScriptGroup script) {
    const auto& option = tolva::FontCatalog::stencil();
    const auto face = option.face(heavy);
    if (!face) return {.pointSize = pointSize, .weight = heavy};
    // The stencil keeps its size: only the Arabic point applies.
    return faceAt(option, *face, pointSize, heavy, script);
}

FontChoice sample(const FontOption& option, ScriptGroup script) {
    constexpr double sampleSize = 12;
    const auto face = option.face(semibold);
    if (!face) return {.pointSize = sampleSize, .weight = semibold};
    return faceAt(option, *face, sampleSize, semibold, script);
}

bool setsWindowFont(const tolva::TypographySettings& settings, ScriptGroup script) {
    return !settings.font(TextRole::body, script).isSystem();
}

}  // namespace sentora::FontRules
