/*
 * Runs inputs through the locale helpers for names, formatting, ordering, case and folding, and
 * compares the results with fixed text. Most tests share one shape: a local struct gives the
 * columns, a loop unpacks the rows, and the failure message streams the input and locale so that a
 * failing row can be found. The expected strings follow the locale data in use, so a change in
 * that data can alter them while the helpers stay the same. The last test sets the locale
 * environment variables through a scoped object.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "locale/CaseInsensitiveOrder.h"
#include "locale/Locale.h"
#include "locale/LocaleCase.h"
#include "locale/LocaleFormat.h"
#include "locale/LocaleNames.h"
#include "support/ScopedEnvironment.h"

namespace tolva {
namespace {

using Text = std::optional<std::string>;

TEST(LocaleNames, RegionsInFiveLanguagesAndNothingForUnknownCodes) {
    struct Case {
        const char* region;
        const char* locale;
        Text name;
    };
    // Locales come as a bare language, with a region (de-DE) and with a script (zh-Hans). An
    // unknown code and an empty one both give no value, so a caller has to choose its own fallback
    // text.
    const Case cases[] = {
        {"DE", "en", "Germany"},     {"DE", "fr", "Allemagne"},
        {"DE", "de", "Deutschland"}, {"DE", "ar", "ألمانيا"},
        {"DE", "zh", "德国"},        {"JP", "fr", "Japon"},
        {"US", "zh-Hans", "美国"},   {"GB", "de-DE", "Vereinigtes Königreich"},
        {"QQ", "en", std::nullopt},  {"", "en", std::nullopt},
    };
    for (const auto& [region, locale, name] : cases)
        EXPECT_EQ(LocaleNames::region(region, Locale(locale)), name) << region << " in " << locale;
}

TEST(LocaleNames, LanguagesNamedInAnyLanguageAndInTheirOwn) {
    struct Case {
        const char* language;
        const char* locale;
        Text name;
    };
    // Codes are accepted with a hyphen or an underscore. Names keep the casing the language uses
    // inside a sentence, so português stays lower-case; a title needs
    // LocaleCase::uppercasingFirstCharacter on top.
    const Case cases[] = {
        {"fr", "en", "French"},
        {"de", "de", "Deutsch"},
        {"pt-BR", "pt-BR", "português (Brasil)"},
        {"pt_BR", "en", "Portuguese (Brazil)"},
        {"ar", "ar", "العربية"},
        {"zh-Hans", "zh-Hans", "中文（简体）"},
        {"xx", "en", std::nullopt},
        {"", "en", std::nullopt},
    };
    for (const auto& [language, locale, name] : cases)
        EXPECT_EQ(LocaleNames::language(language, Locale(locale)), name) << language << " in " << locale;
}

TEST(LocaleNames, WeekdaysCountFromSundayAndNothingOutsideTheWeek) {
    const Locale english("en");
    std::vector<std::string> week;
    // A day without a name becomes "?", so the comparison below shows which position failed
    // instead of stopping at an empty optional.
    for (int day = 1; day <= 7; ++day) week.push_back(LocaleNames::weekday(day, english).value_or("?"));
    EXPECT_EQ(week,
              (std::vector<std::string>{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
    EXPECT_EQ(LocaleNames::weekday(2, Locale("fr")), "lundi");
    EXPECT_EQ(LocaleNames::weekday(2, Locale("de")), "Montag");
    EXPECT_EQ(LocaleNames::weekday(2, Locale("ar")), "الاثنين");
    EXPECT_EQ(LocaleNames::weekday(2, Locale("zh")), "星期一");
    // 0 and 8 are the nearest values outside 1 to 7, where a wrong bound or a zero-based index
    // would show first.
    for (const int outside : {0, 8, -1, 1'000'000}) EXPECT_EQ(LocaleNames::weekday(outside, english), std::nullopt);
}

TEST(LocaleNames, RegionCodesAreTheTwoLetterISOList) {
    const auto codes = LocaleNames::regionCodes();
    for (const char* code : {"DE", "FR", "PG", "GN", "US"})
        EXPECT_NE(std::ranges::find(codes, code), codes.end()) << code;
    // Locale data also has three-digit area codes such as 001 for the world; the size check keeps
    // them out of the list.
    EXPECT_TRUE(std::ranges::all_of(codes, [](const std::string& code) { return code.size() == 2; }));
}

TEST(LocaleFormat, ListsFollowEachLanguagesPattern) {
    const std::vector<std::string> three{"Safari", "Mail", "Slack"};
    const std::vector<std::string> two{"Safari", "Mail"};
    struct Case {
        const char* locale;
        const char* three;
        const char* two;
    };
    // Two items have a pattern of their own: English puts a comma before "and" for three items but
    // not for two. Arabic attaches its conjunction to the next word without a space, so the joiner
    // cannot be assumed to end in one.
    const Case cases[] = {
        {"en", "Safari, Mail, and Slack", "Safari and Mail"}, {"fr", "Safari, Mail et Slack", "Safari et Mail"},
        {"de", "Safari, Mail und Slack", "Safari und Mail"},  {"ar", "Safari وMail وSlack", "Safari وMail"},
        {"zh", "Safari、Mail和Slack", "Safari和Mail"},
    };
    for (const auto& [locale, joinedThree, joinedTwo] : cases) {
        EXPECT_EQ(LocaleFormat::list(three, Locale(locale)), joinedThree) << locale;
        EXPECT_EQ(LocaleFormat::list(two, Locale(locale)), joinedTwo) << locale;
    }
    const std::vector<std::string> one{"Safari"};
    EXPECT_EQ(LocaleFormat::list(one, Locale("en")), "Safari");
    // An empty list gives an empty string, with no stray separator.
    EXPECT_EQ(LocaleFormat::list({}, Locale("en")), "");
}

TEST(LocaleFormat, IntegersWithTheLanguagesDigitsAndGrouping) {
    struct Case {
        std::int64_t value;
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {1'234'567, "en", "1,234,567"},
        {1'234'567, "de", "1.234.567"},
        {1'234'567, "fr", "1\u202F234\u202F567"},
        {1'234'567, "ar", "١٬٢٣٤٬٥٦٧"},
        {1'234'567, "zh", "1,234,567"},
        {-9'876, "en", "-9,876"},
        {999, "en", "999"},
        {INT64_MIN, "en", "-9,223,372,036,854,775,808"},
    };
    for (const auto& [value, locale, text] : cases)
        EXPECT_EQ(LocaleFormat::integer(value, Locale(locale)), text) << value << " in " << locale;
}

TEST(LocaleFormat, DecimalsWithAFixedNumberOfFractionDigits) {
    // The digits are padded as well as limited: 2.0 becomes 2.00. Unlike integer(), decimal() does
    // not group thousands, so 1234.5 gives 1234.50 and not 1,234.50.
    const struct {
        double value;
        const char* locale;
        const char* text;
    } cases[] = {
        {48.86, "en_US", "48.86"}, {-34.6, "en_US", "-34.60"},   {139.69, "fr_FR", "139,69"},
        {-0.13, "de_DE", "-0,13"}, {1234.5, "en_US", "1234.50"}, {2.0, "en_US", "2.00"},
    };
    for (const auto& [value, locale, text] : cases) {
        EXPECT_EQ(LocaleFormat::decimal(value, 2, Locale(locale)), text) << value << " in " << locale;
    }
}

TEST(LocaleFormat, CompactCountsAndPercentages) {
    // Below a thousand the number stays whole. Above it one decimal is kept while the figure is
    // small: 1,234 gives 1.2K, and 12,000 gives 12K.
    const struct {
        std::int64_t value;
        const char* locale;
        const char* text;
    } counts[] = {{12'000, "en", "12K"}, {1'234, "en", "1.2K"}, {999, "en", "999"}, {2'500'000, "en", "2.5M"}};
    for (const auto& [value, locale, text] : counts)
        EXPECT_EQ(LocaleFormat::compactInteger(value, Locale(locale)), text) << value << " in " << locale;
    // The input is a fraction, so 1 means 100%. Rounding goes to whole percents: 12.6 becomes 13
    // and 0.4 becomes 0, so a small share can read as 0%. French sets a no-break space before the
    // sign.
    const struct {
        double fraction;
        const char* locale;
        const char* text;
    } shares[] = {{0.126, "en", "13%"}, {1, "en", "100%"}, {0.004, "en", "0%"}, {0.5, "fr", "50\u00A0%"}};
    for (const auto& [fraction, locale, text] : shares)
        EXPECT_EQ(LocaleFormat::percent(fraction, Locale(locale)), text) << fraction << " in " << locale;
}

TEST(LocaleFormat, RelativeTimesInTheLargestUnitThatFits) {
    struct Case {
        double seconds;
        const char* locale;
        const char* text;
    };
    // Negative seconds lie in the past and positive ones in the future. The rest below the chosen
    // unit is dropped: three hours and 59 seconds read as 3 hours, and 15 days are two weeks with
    // one day left over. One day back has a word of its own, "yesterday", instead of a number.
    const Case cases[] = {
        {0, "en", "now"},
        {-42, "en", "42 seconds ago"},
        {-3 * 3600 - 59, "en", "3 hours ago"},
        {-86400, "en", "yesterday"},
        {-3 * 86400, "en", "3 days ago"},
        {-15 * 86400, "en", "2 weeks ago"},
        {120, "en", "in 2 minutes"},
        {-2 * 3600, "de", "vor 2 Stunden"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(LocaleFormat::relativeTime(test.seconds, Locale(test.locale)), test.text)
            << test.seconds << " in " << test.locale;
    }
}

TEST(LocaleFormat, MonthsByTheirFullNameWithTheYear) {
    struct Case {
        int year;
        int month;
        const char* locale;
        const char* text;
    };
    // Months count from 1. January and December cover both ends of the range, where a zero-based
    // month would slip into the neighbouring month or year.
    const Case cases[] = {
        {2025, 3, "en", "March 2025"}, {2025, 1, "en_US", "January 2025"}, {2024, 12, "en", "December 2024"},
        {2025, 3, "de", "März 2025"},  {2025, 3, "fr", "mars 2025"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(LocaleFormat::monthAndYear(test.year, test.month, Locale(test.locale)), test.text)
            << test.year << "-" << test.month << " in " << test.locale;
    }
}

TEST(LocaleFormat, DurationsInHoursMinutesAndSecondsWithoutTheZeroUnits) {
    struct Case {
        double seconds;
        const char* locale;
        const char* text;
    };
    // 3,725.9 is 3,600 + 120 + 5.9, and the fraction is cut, not rounded up to 6. A zero unit in
    // the middle is left out too, so 3,605 gives 1h 5s. Seconds stay when nothing else is left,
    // and negative input counts as zero.
    const Case cases[] = {
        {3'725.9, "en", "1h 2m 5s"},
        {45, "en", "45s"},
        {7'200, "en", "2h"},
        {0, "en", "0s"},
        {-5, "en", "0s"},
        {3'605, "en", "1h 5s"},
        {125, "de", "2 Min., 5 Sek."},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(LocaleFormat::duration(test.seconds, Locale(test.locale)), test.text)
            << test.seconds << " in " << test.locale;
    }
}

TEST(LocaleFormat, DatesAndTimesOnTheClockOfTheirZone) {
    // 2023-11-14 22:13:20 UTC.
    const double instant = 1'700'000'000;
    // Only the start is compared, because the text after the minutes, such as the kind of space
    // before PM, differs between releases of the locale data.
    EXPECT_TRUE(LocaleFormat::dateAndTime(instant, "UTC", Locale("en_US")).starts_with("Nov 14, 2023, 10:13"));
    // Berlin is one hour ahead of UTC in November, so 22:13 becomes 23:13.
    EXPECT_TRUE(LocaleFormat::dateAndTime(instant, "Europe/Berlin", Locale("de_DE")).starts_with("14.11.2023, 23:13"));
    // An unknown zone name falls back to UTC instead of failing, so the two texts must be
    // identical.
    EXPECT_EQ(LocaleFormat::dateAndTime(instant, "Nowhere/Else", Locale("de_DE")),
              LocaleFormat::dateAndTime(instant, "UTC", Locale("de_DE")));
}

TEST(CaseInsensitiveOrder, SortsByTheLanguageIgnoringCaseButNotAccents) {
    const CaseInsensitiveOrder english(Locale("en"));
    EXPECT_EQ(english.compare("Safari", "safari"), std::weak_ordering::equivalent);
    // Accents matter only after the base letters are equal: resume and résumé tie on letters, so
    // the accent decides. In the next pair z against a decides first, and the accent on Á has no
    // say.
    EXPECT_EQ(english.compare("resume", "résumé"), std::weak_ordering::less);
    EXPECT_EQ(english.compare("zoom", "Álbum"), std::weak_ordering::greater);

    std::vector<std::string> names{"zoom", "Ärzte", "apple", "Zebra", "Banana"};
    // The order object is itself the comparator. In English Ä sorts with a, so Ärzte follows apple
    // because r comes after p, and Banana comes next.
    std::ranges::stable_sort(names, english);
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "Ärzte", "Banana", "Zebra", "zoom"}));
    // Swedish puts Ä after Z.
    std::ranges::stable_sort(names, CaseInsensitiveOrder(Locale("sv")));
    EXPECT_EQ(names, (std::vector<std::string>{"apple", "Banana", "Zebra", "zoom", "Ärzte"}));

    // Algorithms take their comparator by value, so a copy has to compare just as the original
    // does.
    const CaseInsensitiveOrder copy = english;
    EXPECT_EQ(copy.compare("b", "A"), std::weak_ordering::greater);

    // Sort keys order as the comparison does, by their bytes.
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"Safari", "safari"}, {"resume", "résumé"}, {"zoom", "Álbum"}, {"Ärzte", "Banana"}, {"", "a"}}) {
        // The key type may yield another ordering category than weak_ordering, so its result is
        // mapped to one by comparing with 0. The pairs cover a tie, an accent, two different
        // letters and an empty string, which sorts before the rest.
        const auto byKeys = english.sortKey(a) <=> english.sortKey(b);
        EXPECT_EQ(byKeys == 0  ? std::weak_ordering::equivalent
                  : byKeys < 0 ? std::weak_ordering::less
                               : std::weak_ordering::greater,
                  english.compare(a, b))
            << a << " / " << b;
    }
}

TEST(LocaleCase, FirstCharacterUpperCasedByTheLanguagesRules) {
    EXPECT_EQ(LocaleCase::uppercasingFirstCharacter("português (Brasil)", Locale("pt-BR")), "Português (Brasil)");
    // Turkish pairs i with İ and ı with I, so the same word gives different results by locale.
    EXPECT_EQ(LocaleCase::uppercasingFirstCharacter("istanbul", Locale("tr")), "İstanbul");
    EXPECT_EQ(LocaleCase::uppercasingFirstCharacter("istanbul", Locale("en")), "Istanbul");
    // A script without case comes back unchanged. The first character here takes three bytes in
    // UTF-8, so working on the first byte would break it.
    EXPECT_EQ(LocaleCase::uppercasingFirstCharacter("中文", Locale("zh")), "中文");
    EXPECT_EQ(LocaleCase::uppercasingFirstCharacter("", Locale("en")), "");
    EXPECT_EQ(LocaleCase::lowercased("TITLE", Locale("tr")), "tıtle");
    EXPECT_EQ(LocaleCase::lowercased("TITLE", Locale("en")), "title");
}

TEST(LocaleCase, FoldingRemovesWhatItsOptionsName) {
    using Options = LocaleCase::FoldingOptions;
    // Width is left out, which is why the full-width brackets in the Chinese row below survive.
    // The set named all does not include strokeAndDotInsensitive either; rows that want it say so.
    constexpr Options caseAndMarks{.caseInsensitive = true, .diacriticInsensitive = true};
    constexpr Options all{.caseInsensitive = true, .diacriticInsensitive = true, .widthInsensitive = true};
    const Locale posix("en_US_POSIX");
    struct Case {
        const char* text;
        Options options;
        const char* locale;
        const char* folded;
    };
    const Case cases[] = {
        {"Español (México)", caseAndMarks, "en_US_POSIX", "espanol (mexico)"},
        {"ÉLAN", caseAndMarks, "en_US_POSIX", "elan"},
        {"Ångström", caseAndMarks, "en_US_POSIX", "angstrom"},
        {"Русский", caseAndMarks, "en_US_POSIX", "русскии"},
        {"中文（简体）", caseAndMarks, "en_US_POSIX", "中文（简体）"},
        {"", all, "en_US_POSIX", ""},
        // Full case folding, not lower-casing.
        {"Straße ẞ ﬁ", {.caseInsensitive = true}, "en_US_POSIX", "strasse ss fi"},
        // Each option folds its own difference and nothing else.
        {"Café", {.caseInsensitive = true}, "en_US_POSIX", "café"},
        {"Café", {.diacriticInsensitive = true}, "en_US_POSIX", "Cafe"},
        {"ＡＢＣ１２３", {.widthInsensitive = true}, "en_US_POSIX", "ABC123"},
        {"ＡＢＣ", all, "en_US_POSIX", "abc"},
        // Half-width katakana widen; the half-width sound mark becomes a mark and goes with marks.
        {"ｶﾞｰﾄﾞ", {.widthInsensitive = true}, "en_US_POSIX", "ガード"},
        {"ｶﾞｰﾄﾞ", all, "en_US_POSIX", "カート"},
        // Letters distinct in their own right survive; marks on Arabic and Cyrillic letters go.
        {"Wyłącz ı Øre", all, "en_US_POSIX", "wyłacz ı øre"},
        // …unless strokes and missing dots fold too, alone or with the rest.
        {"Wyłącz ı Øre ĐĦŦ", {.strokeAndDotInsensitive = true}, "en_US_POSIX", "Wylącz i Ore DHT"},
        {"SKOŃCZYŁEM alışveriş",
         {.caseInsensitive = true,
          .diacriticInsensitive = true,
          .widthInsensitive = true,
          .strokeAndDotInsensitive = true},
         "en_US_POSIX",
         "skonczylem alisveris"},
        {"ISTANBUL", {.caseInsensitive = true, .strokeAndDotInsensitive = true}, "tr", "istanbul"},
        {"أؤئ", all, "en_US_POSIX", "اوي"},
        {"ёй", all, "en_US_POSIX", "еи"},
        // Turkish keeps its two i's apart; other languages fold the dotted capital to i and a dot.
        {"ISTANBUL İzmir", {.caseInsensitive = true}, "tr", "ıstanbul izmir"},
        {"ISTANBUL", {.caseInsensitive = true}, "en", "istanbul"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocaleCase::folding(c.text, c.options, Locale(c.locale)), c.folded) << c.text << " " << c.locale;
}

TEST(Locale, CurrentFollowsTheLocaleVariables) {
    struct Case {
        const char* lcAll;
        const char* lang;
        const char* identifier;
    };
    // LC_ALL wins over LANG. The encoding and the modifier after @ are cut off, so
    // fr_CA.UTF-8@euro leaves fr_CA. The C locale and an empty environment both end at
    // en_US_POSIX.
    const Case cases[] = {
        {nullptr, "de_DE.UTF-8", "de_DE"},
        {"fr_CA.UTF-8@euro", "de_DE.UTF-8", "fr_CA"},
        {nullptr, "C.UTF-8", "en_US_POSIX"},
        {nullptr, nullptr, "en_US_POSIX"},
    };
    for (const auto& [lcAll, lang, identifier] : cases) {
        // LC_MESSAGES ranks between the other two, so it is controlled as well; a value inherited
        // from the shell could otherwise decide the result. The object needs a name to live until
        // the end of the iteration.
        const testing::ScopedEnvironment environment{{"LC_ALL", lcAll}, {"LC_MESSAGES", nullptr}, {"LANG", lang}};
        // Streaming a null char pointer is undefined behaviour, hence the empty string.
        EXPECT_EQ(Locale::current().identifier(), identifier) << (lang ? lang : "");
    }
}

}  // namespace
}  // namespace tolva
