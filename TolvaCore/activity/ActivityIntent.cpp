/*
 * Turns a typed order into a start or stop of an activity profile by means of word lists and time
 * patterns. The order is first folded by normalize, the same folding the word lists go through, so
 * both sides compare as plain bytes. parse then looks for a stop, picks a profile by fixed
 * precedence and hands the folded text to parseDuration for the end. Word lists and compiled
 * patterns are function-local statics, built on first use and shared read-only by later calls.
 */
#include "activity/ActivityIntent.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "activity/ActivityWords.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "locale/LocaleCase.h"

namespace tolva {
namespace {

bool isLetterOrNumber(char32_t c) { return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0; }

// Han and Arabic words are written without spaces around them, so they match anywhere.
bool matchesAnywhere(std::string_view word) {
    for (const char32_t c : unicode::codePoints(word)) {
        if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x0600 && c <= 0x06FF)) return true;
    }
    return false;
}

// The code point that ends just before byte `offset` of UTF-8 `text`.
char32_t codePointBefore(std::string_view text, std::size_t offset) {
    // `offset` must be at least 1, or the subtraction wraps round; isIn checks `at > 0` first. The
    // loop steps back over continuation bytes (10xxxxxx): for a two-byte é ending at offset 2,
    // start goes from 1 to 0.
    std::size_t start = offset - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto points = unicode::codePoints(text.substr(start, offset - start));
    return points.empty() ? U'\uFFFD' : points.front();
}

struct ListWord {
    std::string text;
    bool isPrefix = false;
    bool anywhere = false;

    // Whether `order` holds the word on its own: not inside a longer run of letters and digits,
    // except after the end of a prefix word.
    bool isIn(std::string_view order) const {
        if (text.empty()) return false;
        // A rejected hit does not end the search: for "art" in "start art" the hit at 2 follows a
        // letter, and the next, at 6, counts.
        for (std::size_t at = order.find(text); at != std::string_view::npos; at = order.find(text, at + 1)) {
            if (anywhere) return true;
            if (at > 0 && isLetterOrNumber(codePointBefore(order, at))) continue;
            const std::size_t after = at + text.size();
            if (!isPrefix && after < order.size() &&
                isLetterOrNumber(unicode::firstCodePoint(order.substr(after)).value_or(U'\uFFFD')))
                continue;
            return true;
        }
        return false;
    }
};

std::vector<ListWord> normalized(std::span<const std::string_view> words) {
    std::vector<ListWord> list;
    for (std::string_view word : words) {
        ListWord entry;
        entry.isPrefix = word.ends_with('*');
        if (entry.isPrefix) word.remove_suffix(1);
        entry.text = ActivityIntent::normalize(word);
        entry.anywhere = matchesAnywhere(entry.text);
        list.push_back(std::move(entry));
    }
    return list;
}

struct Lists {
    std::vector<ListWord> done = normalized(ActivityWords::donePhrases);
    std::vector<ListWord> stop = normalized(ActivityWords::stopWords);
    std::vector<ListWord> school = normalized(ActivityWords::schoolWords);
    std::vector<ListWord> focus = normalized(ActivityWords::focusWords);
    std::vector<ListWord> work = normalized(ActivityWords::workWords);
    std::vector<ListWord> profile = normalized(ActivityWords::profileWords);
    std::vector<ListWord> shopping = normalized(ActivityWords::shoppingWords);
};

const Lists& lists() {
    static const Lists built;
    return built;
}

bool mentions(std::string_view order, const std::vector<ListWord>& list) {
    for (const ListWord& word : list) {
        if (word.isIn(order)) return true;
    }
    return false;
}

// The time patterns, compiled once and only read afterwards. The until word must not end a longer
// word ("concentrate" does not hold "ate").
constexpr char untilSource[] =
    "(?<![\\p{L}\\p{N}])(?:until|till|jusqu'?a|jusqu'?au|bis|hasta|fino alle|fino a|ate|до|kadar|tot)"
    "\\s*(\\d{1,2})(?:[:h](\\d{2}))?\\s*(am|pm)?";
// The lookahead keeps the minutes from being cut out of a longer number: "1h300" does not match
// here and is read as one hour by the hours pattern.
constexpr char hoursAndMinutesSource[] = "(\\d{1,2})\\s*h\\s*(\\d{1,2})(?![\\d])";
// For "2 hours" the bare h matches first, the lookahead rejects it because o follows, and the
// engine goes on to the longer form. Up to three digits are read, so 999 is the largest count.
constexpr char hoursSource[] =
    "(\\d{1,3})\\s*(?:h|hours?|hrs?|heures?|stunden?|horas?|ore|ora|час\\w*|saat|timmar|timme|timer|time|"
    "godzin\\w*|godzina|小时|个小时|ساعة|ساعات)(?![a-z])";
constexpr char minutesSource[] =
    "(\\d{1,3})\\s*(?:min|mins|minutes?|minuten|minutos|minuti|минут\\w*|dakika|minutter|minuter|分钟|دقيقة|"
    "دقائق)";

// No flags are set, so matching is case-sensitive and relies on folded input. fromUTF8 is needed
// because the sources hold Cyrillic, Han and Arabic letters.
std::unique_ptr<icu::RegexPattern> compiled(const char* source) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, parseError, status));
    if (U_FAILURE(status)) std::abort();  // a constant that does not compile is a programming error
    return pattern;
}

struct Patterns {
    std::unique_ptr<icu::RegexPattern> until = compiled(untilSource);
    std::unique_ptr<icu::RegexPattern> hoursAndMinutes = compiled(hoursAndMinutesSource);
    std::unique_ptr<icu::RegexPattern> hours = compiled(hoursSource);
    std::unique_ptr<icu::RegexPattern> minutes = compiled(minutesSource);
};

const Patterns& patterns() {
    static const Patterns built;
    return built;
}

// The capture groups of a pattern's first match in a text, as byte ranges of that text; a group
// that took no part in the match is empty.
class FirstMatch {
public:
    // Searches the UTF-8 bytes in place, so ICU's offsets are byte offsets and the groups are
    // views into `text`, which must outlive this object.
    FirstMatch(const icu::RegexPattern& pattern, std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        UText utext = UTEXT_INITIALIZER;
        utext_openUTF8(&utext, text.data(), static_cast<int64_t>(text.size()), &status);
        std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(status));
        if (U_SUCCESS(status)) matcher->reset(&utext);
        found_ = U_SUCCESS(status) && matcher->find(status) && U_SUCCESS(status);
        for (int group = 1; found_ && group <= matcher->groupCount(); ++group) {
            const int64_t start = matcher->start64(group, status);
            const int64_t end = matcher->end64(group, status);
            // An unused group has start -1 and still gets an entry, so later groups keep their
            // numbers; group 1 sits at index 0.
            groups_.push_back(U_SUCCESS(status) && start >= 0 && end >= start
                                  ? text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start))
                                  : std::string_view());
        }
        utext_close(&utext);
    }

    bool found() const { return found_; }
    std::string_view group(int number) const {
        return number >= 1 && static_cast<std::size_t>(number) <= groups_.size() ? groups_[number - 1]
                                                                                 : std::string_view();
    }
    // A group's decimal number; nothing when it is empty or holds digits of another script.
    std::optional<int> number(int group) const {
        const std::string_view digits = this->group(group);
        if (digits.empty() || digits.size() > 3) return std::nullopt;
        int value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    }

private:
    bool found_ = false;
    std::vector<std::string_view> groups_;
};

// Without am or pm the hour is read on the 24-hour clock: at 15:00, "until 5" means 05:00 the next
// day, while "until 5pm" means 17:00 today.
std::optional<Date> untilTime(const FirstMatch& match, Date now, const Calendar& calendar) {
    std::optional<int> hour = match.number(1);
    if (!hour) return std::nullopt;
    const int minute = match.number(2).value_or(0);
    if (match.group(3) == "pm" && *hour <= 11) *hour += 12;
    // 12am is midnight, hour 0, and 12pm stays 12, which is why the line above stops at 11.
    if (match.group(3) == "am" && *hour == 12) *hour = 0;
    // The pattern accepts any two digits, so 25 or 17:75 gets here and is turned down.
    if (*hour > 23 || minute > 59) return std::nullopt;
    const std::optional<Date> today = calendar.date(*hour, minute, now);
    if (!today) return std::nullopt;
    // A time equal to `now` counts as past and moves to the next day.
    if (*today > now) return today;
    return calendar.addingDays(*today, 1).value_or(*today);
}

}  // namespace

std::string ActivityIntent::normalize(std::string_view text) {
    constexpr std::string_view typographicApostrophe = "\u2019";
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text.substr(at).starts_with(typographicApostrophe)) {
            plain.push_back('\'');
            at += typographicApostrophe.size();
        } else {
            plain.push_back(text[at++]);
        }
    }
    static const Locale noLanguage("en_US_POSIX");
    const std::string folded = LocaleCase::folding(plain,
                                                   {.caseInsensitive = true,
                                                    .diacriticInsensitive = true,
                                                    .widthInsensitive = true,
                                                    .strokeAndDotInsensitive = true},
                                                   noLanguage);
    return std::string(unicode::trimmingWhitespace(folded));
}

std::optional<Date> ActivityIntent::parseDuration(std::string_view order, Date now, const Calendar& calendar) {
    const Patterns& all = patterns();
    // Must come first and is final: "until 17h30" would otherwise be read as a length of 17 and a
    // half hours, and "until 25h" gives nothing instead of 25 hours.
    if (const FirstMatch until(*all.until, order); until.found()) return untilTime(until, now, calendar);
    // Tried before hours alone, which would drop the minutes: "1h30" gives 3600 + 1800 = 5400
    // seconds. Minutes above 59 simply add up, so "1h90" gives 9000.
    if (const FirstMatch both(*all.hoursAndMinutes, order); both.found()) {
        if (const auto hours = both.number(1), minutes = both.number(2); hours && minutes)
            return now.addingSeconds(*hours * 3600.0 + *minutes * 60.0);
    }
    if (const FirstMatch hours(*all.hours, order); hours.found()) {
        if (const auto count = hours.number(1)) return now.addingSeconds(*count * 3600.0);
    }
    if (const FirstMatch minutes(*all.minutes, order); minutes.found()) {
        if (const auto count = minutes.number(1)) return now.addingSeconds(*count * 60.0);
    }
    return std::nullopt;
}

std::optional<ActivityIntent> ActivityIntent::parse(std::string_view order, Date now, const Calendar& calendar) {
    const std::string text = normalize(order);
    if (text.empty()) return std::nullopt;
    const Lists& words = lists();
    const bool school = mentions(text, words.school);
    const bool focus = mentions(text, words.focus);
    const bool work = mentions(text, words.work);
    // Stop is decided before any start, because a stop word together with a focus word would
    // otherwise start focus. A done phrase is enough by itself, while a stop word needs a school,
    // focus, work or profile word beside it.
    if (mentions(text, words.done) ||
        (mentions(text, words.stop) && (school || focus || work || mentions(text, words.profile))))
        return stop();

    ActivityProfile profile;
    // The first match wins when several lists match: shopping, then work, then school. School and
    // focus words together give focus, which blocks the same content and adds do-not-disturb.
    if (mentions(text, words.shopping))
        profile = ActivityProfile::privateShopping;
    else if (work)
        profile = ActivityProfile::work;
    else if (school)
        profile = focus ? ActivityProfile::focus : ActivityProfile::schoolwork;
    else if (focus)
        profile = ActivityProfile::focus;
    else
        return std::nullopt;
    return start(profile, parseDuration(text, now, calendar));
}

std::optional<ActivityProfile> ActivityIntent::profile() const {
    if (const auto* started = std::get_if<Start>(&case_)) return started->profile;
    return std::nullopt;
}

std::optional<Date> ActivityIntent::end() const {
    // Nothing is returned both for a stop and for a start without an end; kind() tells them apart.
    if (const auto* started = std::get_if<Start>(&case_)) return started->end;
    return std::nullopt;
}

}  // namespace tolva
