/*
 * Turns the raw phrase tables into the word lists that orders are matched against. Each phrase
 * goes through the same `normalize` as the orders, since a phrase left in its typed spelling could
 * miss an order that means the same. Most lists then run longest first, so that a long phrase is
 * met before a shorter one inside it. The whole vocabulary is built on the first call of
 * `vocabulary` and shared, unchanged, from then on.
 */
#include "orders/OrderVocabulary.h"

#include <algorithm>

#include "foundation/Unicode.h"
#include "orders/OrderPhrases.h"
#include "orders/OrderText.h"

namespace tolva::CommandInterpreter {
namespace {

// The set orders names by their bytes, so the longest-first order of `normalizeList` is lost here;
// it suits looking up a whole name, not scanning for the longest match.
std::set<std::string> normalizedSet(std::span<const std::string_view> phrases) {
    const auto list = normalizeList(phrases);
    return {list.begin(), list.end()};
}

void append(std::vector<std::string>& list, const std::vector<std::string>& more) {
    list.insert(list.end(), more.begin(), more.end());
}

// Longest first; equal lengths keep their order.
template <class Item, class Text>
void sortLongestFirst(std::vector<Item>& items, Text text) {
    // Length counts characters, not bytes: "屏蔽" takes six bytes but is two characters, so it comes
    // after the five letters of "block".
    std::ranges::stable_sort(items, std::ranges::greater{},
                             [&](const Item& item) { return unicode::characterCount(text(item)); });
}

std::vector<std::pair<std::string, RuleSchedule>> timePhrases() {
    namespace P = OrderPhrases;
    const std::pair<std::span<const std::string_view>, const RuleSchedule&> families[] = {
        {P::night, RuleSchedule::night},
        {P::evening, RuleSchedule::evening},
        {P::weekends, RuleSchedule::weekends},
        {P::officeHours, RuleSchedule::workHours},
    };
    std::vector<std::pair<std::string, RuleSchedule>> pairs;
    for (const auto& [phrases, schedule] : families) {
        for (const std::string_view phrase : phrases) {
            std::string normalized = normalize(phrase);
            if (!normalized.empty()) pairs.emplace_back(std::move(normalized), schedule);
        }
    }
    // Unlike `normalizeList`, this keeps duplicates: a phrase listed under two families stays
    // twice, and the stable sort leaves the earlier family first, night before evening.
    sortLongestFirst(pairs, [](const auto& pair) -> const std::string& { return pair.first; });
    return pairs;
}

Vocabulary built() {
    namespace P = OrderPhrases;
    Vocabulary v;
    v.securityLevels = {
        {SecurityLevel::underAttack, normalizeList(P::underAttack)},
        {SecurityLevel::paranoid, normalizeList(P::paranoid)},
        {SecurityLevel::coffeeShop, normalizeList(P::coffeeShop)},
        {SecurityLevel::agent, normalizeList(P::agent)},
        {SecurityLevel::home, normalizeList(P::home)},
    };
    v.modeWords = normalizeList(P::modeWords);
    v.autopilotPhrases = normalizeList(P::autopilotPhrases);
    v.silentWords = normalizeList(P::silentWords);
    v.alertPhrases = normalizeList(P::alertPhrases);
    v.killSwitchPhrases = normalizeList(P::killSwitchPhrases);
    v.firewallWords = normalizeList(P::firewallWords);
    v.onWords = normalizeList(P::onWords);
    v.offWords = normalizeList(P::offWords);
    v.unblockPhrases = normalizeList(P::unblockPhrases);
    v.allowVerbs = normalizeList(P::allowVerbs);
    v.blockVerbs = normalizeList(P::blockVerbs);
    v.neverAllowPhrases = normalizeList(P::neverAllowPhrases);
    // Never-allow phrases first: they hold allow verbs and polite words ("izin verme").
    v.commandWords = v.neverAllowPhrases;
    // The joined list is not sorted again, so the order of these calls decides which phrase
    // `removingPhrases` would take out first. It matters most in Han script, where phrases match
    // inside others: taking "屏蔽" out of "解除屏蔽" first would leave "解除" behind.
    append(v.commandWords, normalizeList(P::politeWords));
    append(v.commandWords, v.unblockPhrases);
    append(v.commandWords, v.allowVerbs);
    append(v.commandWords, v.blockVerbs);
    append(v.commandWords, normalizeList(P::negationWords));
    v.targetSeparators = normalizeList(P::targetSeparators);
    v.connectionWords = normalizeList(P::connectionWords);
    // These names are normalised but still hold their filler words.
    v.shields = {
        {Shield::nsfw, normalizedSet(P::nsfw)},
        {Shield::gambling, normalizedSet(P::gambling)},
        {Shield::drugs, normalizedSet(P::drugs)},
        {Shield::gaming, normalizedSet(P::gaming)},
        {Shield::adsTrackers, normalizedSet(P::adsTrackers)},
        {Shield::malwareScams, normalizedSet(P::malwareScams)},
        {Shield::socialMedia, normalizedSet(P::socialMedia)},
    };
    v.fillerWords = normalizeList(P::fillerWords);
    v.childSafetyPhrases = normalizeList(P::childSafetyPhrases);
    v.safariOnlyPhrases = normalizeList(P::safariOnlyPhrases);
    v.timePhrases = timePhrases();
    // The seven lists have the same type and are told apart by position alone, so a swapped pair
    // would still compile.
    v.unscheduledTimes = {normalizeList(P::timeLeads),     normalizeList(P::dayWords),
                          normalizeList(P::clockNames),    normalizeList(P::clockSuffixes),
                          normalizeList(P::durationLeads), normalizeList(P::durationCounts),
                          normalizeList(P::durationUnits)};
    v.clauseWords = normalizeList(P::clauseWords);
    v.stopWords = normalizeList(P::stopWords);
    // Ascending string order replaces longest first here; a word appended after this line would
    // break any binary search of the list.
    std::ranges::sort(v.stopWords);
    return v;
}

}  // namespace

// The local static is initialised once, even when several threads make the first call together,
// and the reference stays valid until the program exits.
const Vocabulary& vocabulary() {
    static const Vocabulary shared = built();
    return shared;
}

// Spellings that normalise alike leave one entry: "e-mail" and "e mail" both give "e mail". A
// phrase of punctuation alone becomes empty and is dropped.
std::vector<std::string> normalizeList(std::span<const std::string_view> phrases) {
    std::vector<std::string> list;
    for (const std::string_view phrase : phrases) {
        std::string normalized = normalize(phrase);
        if (!normalized.empty() && std::ranges::find(list, normalized) == list.end())
            list.push_back(std::move(normalized));
    }
    sortLongestFirst(list, [](const std::string& phrase) -> const std::string& { return phrase; });
    return list;
}

}  // namespace tolva::CommandInterpreter
