#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "orders/FirewallCommand.h"

// Reads one typed order, in any of the fourteen languages of the phrase tables, into at most one
// firewall command, without the language model: phrase families matched as whole words on the
// normalised order, by recognisers in a fixed order, the first that produces a command winning.
namespace tolva::CommandInterpreter {

// The command a typed order means, or nothing when no recogniser understands it.
std::optional<FirewallCommand> parse(std::string_view order);
// `parse` of an order already normalised. `typed` is the order as typed, where its page address
// and its punctuation still stand; without it there is no page, and only clause words divide
// the order.
std::optional<FirewallCommand> parseNormalized(std::string_view normalized, std::string_view typed = {});

// The page key of the first web address in the order as typed that has a path or a query part.
std::optional<std::string> blockedPage(std::string_view typed);

// Child safety, Safari-only browsing, or a content shield (only for an order with a verb).
std::optional<FirewallCommand> parseToggle(std::string_view normalized, bool hasVerb);

struct AppAndTarget {
    std::optional<std::string> app;
    std::optional<std::string> target;
    friend bool operator==(const AppAndTarget&, const AppAndTarget&) = default;
};
// The app and the target named by a normalised order once its command words, negations and
// times without a schedule are taken out.
AppAndTarget appAndTarget(std::string_view normalized);

// A name without its articles, prepositions and generic nouns ("the teams app" gives "teams").
std::string dropStopWords(std::string_view name);
// A text without the listed phrases and without stop words, words joined by single spaces.
std::string stripFiller(std::string_view text, std::span<const std::string> phrases);

// Each shield with the names that switch it, filler words taken out ("adult content" gives
// "adult"), in the order of `Shield`.
const std::vector<std::pair<Shield, std::set<std::string>>>& shieldKeywords();
// The names of the known companies, in catalogue order.
const std::vector<std::string>& companyNames();

// The catalogue name of the company a phrase names: the whole phrase in any letter case, or the
// words of the name in a row among the phrase's words.
std::optional<std::string> target(std::string_view phrase);
// The host suffixes of the company of that name (any letter case); empty when there is none.
std::vector<std::string> brandSuffixes(std::string_view name);

}  // namespace tolva::CommandInterpreter
