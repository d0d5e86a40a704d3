#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "connections/HostSummary.h"
#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "hosts/Category.h"
#include "navigation/Page.h"
#include "rules/Rule.h"
#include "wording/SuggestionCopy.h"

namespace sentora {

class IntelService;

// The row of cards under the ask bar on Home: the first destinations that no rule decided, each
// with its reason and a one-tap action, or three fixed cards pointing to other pages.
namespace HomeSuggestions {

inline constexpr std::size_t cardLimit = 3;

// What the row knows of one destination.
struct Flags {
    bool malicious = false;    // the feeds call it malicious
    bool unusual = false;      // its risk is above low
    bool unsignedApp = false;  // no valid signature, and not a distribution package's program
    bool local = false;        // a private address
    bool knownCompany = false;
    tolva::Category category = tolva::Category::unknown;
    std::int64_t count = 1;  // open and blocked connections, at least 1

    friend bool operator==(const Flags&, const Flags&) = default;
};

Flags flags(const HostSummary& summary, IntelService& intel);

struct Card {
    HostKey key;
    std::string symbol;
    std::string title;
    std::string body;
    std::string tag;
    bool danger = false;  // drawn in the danger colour: the action blocks
    tolva::SuggestionAction action = tolva::SuggestionAction::review;
};

Card card(const HostSummary& summary, const Flags& flags);

// The permanent rule a card's block or create-rule makes: by host name when the app asked for
// one, else by address. Review makes none.
std::optional<tolva::Rule> rule(tolva::SuggestionAction action, const HostSummary& summary, tolva::UUID id,
                                tolva::Date now);

// The cards shown while nothing waits for a rule.
struct FixedCard {
    std::string symbol;
    std::string title;
    std::string text;
    std::string tag;
    Page target = Page::connections;
};

std::array<FixedCard, 3> fixedCards(std::int64_t trackersBlocked, std::int64_t appsWatched);

}  // namespace HomeSuggestions
}  // namespace sentora
