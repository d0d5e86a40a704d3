#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/RawValue.h"
#include "hosts/Category.h"

namespace tolva {

// The primary button of a suggestion card.
enum class SuggestionAction { block, createRule, review };

template <>
inline constexpr auto enumCases<SuggestionAction> = std::to_array<EnumCase<SuggestionAction>>({
    {SuggestionAction::block, "block"},
    {SuggestionAction::createRule, "createRule"},
    {SuggestionAction::review, "review"},
});

// Block a malicious public destination (`threat`), an unsigned app or telemetry; make a rule for a
// known company; otherwise take a look.
SuggestionAction suggestionAction(bool threat, bool unsignedApp, Category category, bool knownCompany);
// The button's label.
std::string title(SuggestionAction action);

// What the suggestions page knows of one app-and-destination pair.
struct SuggestionSignals {
    bool malicious = false;    // the destination's threat verdict is malicious
    bool suspicious = false;   // suspicious or malicious
    bool unsignedApp = false;  // no valid signature, and not part of the system
    Category category = Category::unknown;
    bool knownCompany = false;        // the destination's owner is known
    bool privateDestination = false;  // a private or local address
};

}  // namespace tolva

// Why a suggestion card is shown, and its title and body.
namespace tolva::SuggestionCopy {

enum class Reason { threat, unusual, unsignedApp, tracking, knownCompany, unknown };

// Threat signals count only for public destinations: malicious, then suspicious, then an unsigned
// app; then telemetry, then a known company.
Reason reason(const SuggestionSignals& signals);
// The same without the unusual case, from a threat already judged.
Reason reason(bool threat, bool unsignedApp, Category category, bool knownCompany);
// The symbol a card of that reason shows.
std::string_view symbol(Reason reason);

struct Text {
    std::string title;
    std::string body;

    friend bool operator==(const Text&, const Text&) = default;
};

// The card's texts for an app (its display name), a destination (its title), the company owning
// it if known, and how often the app sent usage data there (tracking only).
Text text(const std::string& app, const std::string& host, const std::optional<std::string>& company, Reason reason,
          std::int64_t count);

}  // namespace tolva::SuggestionCopy
