#include "orders/TimePhrases.h"

#include <span>
#include <vector>

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "orders/CommandInterpreter.h"
#include "orders/OrderText.h"
#include "orders/OrderVocabulary.h"

namespace tolva::CommandInterpreter {
namespace {

const std::vector<std::string>& timePhraseTexts() {
    static const std::vector<std::string> phrases = [] {
        std::vector<std::string> list;
        for (const auto& [phrase, schedule] : vocabulary().timePhrases) list.push_back(phrase);
        return list;
    }();
    return phrases;
}

// A time phrase of a normalised order, and the order without it.
struct FoundPhrase {
    const std::string& phrase;
    const RuleSchedule& schedule;
    std::string rest;
};

std::optional<FoundPhrase> firstTimePhrase(std::string_view normalized) {
    const auto& phrases = timePhraseTexts();
    const auto found = firstMentioned(normalized, phrases);
    if (!found) return std::nullopt;
    const std::span<const std::string> phrase(&phrases[*found], 1);
    return FoundPhrase{phrases[*found], vocabulary().timePhrases[*found].second,
                       std::string(unicode::trimmingWhitespace(removingPhrases(phrase, normalized)))};
}

// ---- Times without a schedule, read word by word

using Words = std::vector<std::string_view>;

// How many words `phrase` covers when it stands in `words` at `at`; 0 when it does not.
std::size_t phraseAt(const Words& words, std::size_t at, std::string_view phrase) {
    std::size_t count = 0;
    for (std::size_t start = 0; start <= phrase.size(); ++count) {
        const std::size_t end = std::min(phrase.find(' ', start), phrase.size());
        if (at + count >= words.size() || words[at + count] != phrase.substr(start, end - start)) return 0;
        start = end + 1;
    }
    return count;
}

// The words covered by the first of `phrases` (longest first) that stands at `at`.
std::size_t anyAt(const Words& words, std::size_t at, std::span<const std::string> phrases) {
    for (const std::string& phrase : phrases) {
        if (const std::size_t count = phraseAt(words, at, phrase)) return count;
    }
    return 0;
}

std::string joinedWords(std::span<const std::string_view> words) {
    std::string joined;
    for (const std::string_view word : words) {
        if (!joined.empty()) joined.push_back(' ');
        joined.append(word);
    }
    return joined;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t leadingDigits(std::string_view word) {
    std::size_t count = 0;
    while (count < word.size() && isDigit(word[count])) ++count;
    return count;
}

// "6", "18", "6pm", "18h30", "6.30pm": an hour, perhaps its minutes, perhaps a suffix.
bool isClockNumber(std::string_view word) {
    const std::size_t hours = leadingDigits(word);
    if (hours == 0 || hours > 2) return false;
    word.remove_prefix(hours);
    if (word.size() >= 3 && (word[0] == '.' || word[0] == 'h') && leadingDigits(word.substr(1)) == 2)
        word.remove_prefix(3);
    if (word.empty()) return true;
    const auto& suffixes = vocabulary().unscheduledTimes.clockSuffixes;
    return std::ranges::find(suffixes, word) != suffixes.end();
}

// A clock time at `at`: a named one, or a number with its minutes ("18 00", once the colon went)
// and a suffix.
std::size_t clockAt(const Words& words, std::size_t at) {
    const auto& t = vocabulary().unscheduledTimes;
    if (const std::size_t named = anyAt(words, at, t.clockNames)) return named;
    if (at >= words.size() || !isClockNumber(words[at])) return 0;
    std::size_t count = 1;
    if (at + 1 < words.size() && words[at + 1].size() == 2 && leadingDigits(words[at + 1]) == 2) ++count;
    return count + anyAt(words, at + count, t.clockSuffixes);
}

// A time without a schedule that starts at `at`: the words it covers, or 0.
std::size_t timeAt(const Words& words, std::size_t at) {
    const auto& t = vocabulary().unscheduledTimes;
    if (const std::size_t lead = anyAt(words, at, t.durationLeads)) {
        const std::size_t countAt = at + lead;
        const bool number = countAt < words.size() && leadingDigits(words[countAt]) == words[countAt].size() &&
                            words[countAt].size() <= 3;
        if (const std::size_t count = number ? 1 : anyAt(words, countAt, t.durationCounts)) {
            if (const std::size_t unit = anyAt(words, countAt + count, t.durationUnits)) return lead + count + unit;
        }
    }
    if (const std::size_t day = anyAt(words, at, t.days)) return day;
    const std::size_t lead = anyAt(words, at, t.leads);
    if (!lead) return 0;
    if (const std::size_t day = anyAt(words, at + lead, t.days)) return lead + day;
    const std::size_t clock = clockAt(words, at + lead);
    if (!clock) return 0;
    std::size_t end = at + lead + clock;
    // A span: "from 9 to 5", "between 9 and 17".
    std::size_t link = anyAt(words, end, t.leads);
    if (!link) link = anyAt(words, end, vocabulary().clauseWords);
    if (const std::size_t second = link ? clockAt(words, end + link) : 0) end += link + second;
    return end - at;
}

}  // namespace

ScheduledText extractSchedule(std::string_view order) {
    auto found = firstTimePhrase(normalize(order));
    if (!found) return {std::string(order), std::nullopt};
    return {std::move(found->rest), found->schedule};
}

ScheduledCommand parseScheduled(std::string_view order) {
    const std::string n = normalize(order);
    const auto found = firstTimePhrase(n);
    if (!found) {
        auto command = parseNormalized(n, order);
        auto time = command ? withoutUnscheduledTimes(n).time : std::nullopt;
        return {std::move(command), std::nullopt, std::move(time)};
    }
    // The normalised rest has lost a page address's "/" and "?": a page order is read whole, as
    // typed, so that it keeps its page; a page has no schedule.
    auto command = blockedPage(order) ? parseNormalized(n, order) : parseNormalized(found->rest);
    if (!command) return {};
    if (command->kind() == FirewallCommand::Kind::rule)
        return {std::move(command), found->schedule, withoutUnscheduledTimes(found->rest).time};
    return {std::move(command), std::nullopt, found->phrase};
}

UnscheduledTime withoutUnscheduledTimes(std::string_view normalized) {
    std::optional<std::string> first;
    // A day written without spaces ("今晚") is found inside a word.
    std::string text(normalized);
    for (const std::string& day : vocabulary().unscheduledTimes.days) {
        if (!isUnspaced(day) || text.find(day) == std::string::npos) continue;
        text = removingPhrases(std::span(&day, 1), text);
        if (!first) first = day;
    }
    const auto pieces = text::splitDroppingEmpty(text, " ");
    const Words words(pieces.begin(), pieces.end());
    std::vector<std::string_view> kept;
    for (std::size_t i = 0; i < words.size();) {
        const std::size_t length = timeAt(words, i);
        if (length == 0) {
            kept.push_back(words[i++]);
            continue;
        }
        if (!first) first = joinedWords(std::span(words).subspan(i, length));
        i += length;
    }
    return {joinedWords(kept), std::move(first)};
}

}  // namespace tolva::CommandInterpreter
