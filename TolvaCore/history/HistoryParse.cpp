/*
 * Reads a free-text question into a HistoryQuery by cutting known phrases out of it. parse() takes
 * the schedule first, then period, concepts, countries, apps, blocked and direction words. A
 * phrase found is removed from the shared text, so that later steps don't read it again and what
 * remains can become the topic. The order of the steps therefore decides which of them gets a word
 * that two would accept.
 */
#include <algorithm>

#include "foundation/Calendar.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "history/HistorySearch.h"
#include "history/HistoryVocabulary.h"
#include "orders/OrderText.h"
#include "orders/TimePhrases.h"

namespace tolva::HistorySearch {

namespace {

constexpr double secondsPerHour = 3'600;
constexpr double secondsPerWeek = 604'800;

// Replaces every occurrence of `needle`, left to right without overlap, with one space.
void replaceWithSpace(std::string& text, std::string_view needle) {
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, from)) {
        result.append(text, from, at - from);
        result += ' ';
        from = at + needle.size();
    }
    result.append(text, from);
    text = std::move(result);
}

// At most one period is taken, in the order tested; without one the range set by parse() stands.
// Branches that set only `from` leave the end at now.
void setPeriod(HistoryQuery& query, std::string& text, Date now, const Calendar& calendar) {
    const HistoryVocabulary& words = HistoryVocabulary::shared();
    const Date today = calendar.startOfDay(now).value_or(now);
    const Date week = calendar.startOfWeek(now).value_or(today);
    if (takePhrase(words.yesterday, text)) {
        // Calendar days are used because a day on which the clocks change isn't 86,400 seconds
        // long; the fixed length serves only when the calendar gives no date.
        query.from = calendar.addingDays(today, -1).value_or(today.addingSeconds(-86'400));
        query.to = today;
    } else if (takePhrase(words.today, text)) {
        query.from = today;
    } else if (takePhrase(words.lastHour, text)) {
        query.from = now.addingSeconds(-secondsPerHour);
    } else if (takePhrase(words.lastWeek, text)) {
        query.from = calendar.addingDays(week, -7).value_or(week.addingSeconds(-secondsPerWeek));
        query.to = week;
    } else if (takePhrase(words.thisWeek, text)) {
        query.from = week;
    }
}

void addApps(HistoryQuery& query, std::string& text, const std::vector<KnownApp>& apps) {
    std::vector<const KnownApp*> byLength;
    for (const KnownApp& app : apps) byLength.push_back(&app);
    // Longer names go first: with apps "Mail" and "Mail Helper", a question naming "Mail Helper"
    // loses both words at once, so "Mail" isn't picked from it as well.
    std::ranges::stable_sort(byLength, std::greater<>(),
                             [](const KnownApp* app) { return unicode::characterCount(app->displayName); });
    for (const KnownApp* app : byLength) {
        std::string name = CommandInterpreter::normalize(app->displayName);
        if (!name.empty() && takePhrase(std::span(&name, 1), text)) query.apps.push_back(app->key);
    }
}

}  // namespace

bool takePhrase(std::span<const std::string> phrases, std::string& text) {
    for (const std::string& phrase : phrases) {
        // A spaced phrase must stand between spaces, so "art" isn't found in "start"; an unspaced
        // one matches anywhere. The first listed phrase that occurs ends the search.
        const std::string needle = CommandInterpreter::isUnspaced(phrase) ? phrase : " " + phrase + " ";
        if (text.find(needle) == std::string::npos) continue;
        replaceWithSpace(text, needle);
        return true;
    }
    return false;
}

HistoryQuery parse(std::string_view question, Date now, const Calendar& calendar, const std::vector<KnownApp>& apps) {
    const HistoryVocabulary& words = HistoryVocabulary::shared();
    HistoryQuery query{.from = now.addingSeconds(-secondsPerWeek), .to = now};

    auto scheduled = CommandInterpreter::extractSchedule(question);
    // The outer spaces let a phrase at either end of the question match too.
    std::string text = " " + CommandInterpreter::normalize(scheduled.schedule ? scheduled.text : question) + " ";
    query.hours = std::move(scheduled.schedule);

    setPeriod(query, text, now, calendar);
    for (const auto& [hostConcept, phrases] : words.conceptWords) {
        if (takePhrase(phrases, text)) query.concepts.insert(hostConcept);
    }
    for (const auto& country : words.countryNames) {
        if (takePhrase(std::span(&country.name, 1), text)) query.countries.insert(country.code);
    }
    addApps(query, text, apps);
    query.blockedOnly = takePhrase(words.blockedWords, text);
    // Sent words are tried first, so a question holding both kinds asks for sent traffic.
    if (takePhrase(words.sentWords, text)) {
        query.metric = HistoryQuery::Metric::sent;
    } else if (takePhrase(words.receivedWords, text)) {
        query.metric = HistoryQuery::Metric::received;
    }

    std::vector<std::string> kept;
    for (std::string& piece : text::splitDroppingEmpty(text, " ")) {
        if (unicode::characterCount(piece) >= 2 && !words.stopWords.contains(piece)) kept.push_back(std::move(piece));
    }
    // The leftover words become the topic only when no country, concept or app was recognised; a
    // period, hours or direction doesn't prevent it.
    if (query.countries.empty() && query.concepts.empty() && query.apps.empty() && !kept.empty()) {
        query.about = text::joined(kept, " ");
    }
    return query;
}

}  // namespace tolva::HistorySearch
