/*
 * Checks the wording for one connection: where it went, and what the AI decided and why. The
 * verdict text is parsed out of a rule's note, so the note's prefix, colon, commas and arrow
 * markers act as a format that its writer and this reader share.
 */
#include <gtest/gtest.h>

#include "wording/ActivityCopy.h"

namespace tolva {
namespace {

TEST(ActivityCopy, RemoteTextNamesTheHostTheCountryOrNothing) {
    const std::optional<std::string> none;
    // Host beats country, and both are trimmed before being judged empty. The locale sets the
    // language of the country name only, so "de" in French gives "Allemagne" inside an English
    // sentence. A code without a name is shown as given.
    const std::tuple<std::optional<std::string>, std::optional<std::string>, const char*, std::string> cases[] = {
        {"  api.example.com\t", "fr", "en", "api.example.com"},
        {"   ", "fr", "en", "a server in France"},
        {none, " FR ", "fr_FR", "a server in France"},
        {none, "de", "fr", "a server in Allemagne"},
        {none, "zz", "en", "a server in zz"},
        {none, "Mars", "en", "a server in Mars"},
        {none, "  ", "en", "an unknown server"},
        {none, none, "en", "an unknown server"},
    };
    for (const auto& [host, country, locale, expected] : cases) {
        EXPECT_EQ(ActivityCopy::remoteText(host, country, Locale(locale)), expected)
            << host.value_or("-") << " " << country.value_or("-");
    }
}

TEST(ActivityCopy, VerdictTextKeepsTheReasonsOfTheVerdict) {
    // Reasons whose arrow agrees with the verdict are kept, two at most. When none agrees, as with
    // three ↓allow reasons on a blocked connection, the first two are used regardless.
    const std::string note = "Autopilot (91%): new destination ↑block, unencrypted port ↑block, familiar app ↓allow";
    EXPECT_EQ(ActivityCopy::verdictText(note, true), "The AI blocked it: new destination, unencrypted port");
    EXPECT_EQ(ActivityCopy::verdictText(note, false), "The AI allowed it: familiar app");
    EXPECT_EQ(ActivityCopy::verdictText("Vigila Pilot 88%: a ↓allow, b ↓allow, c ↓allow", true),
              "The AI blocked it: a, b");
    EXPECT_EQ(ActivityCopy::verdictText("Vigila Pilot 88%: first, second, third", false),
              "The AI allowed it: first, second");
    EXPECT_EQ(ActivityCopy::verdictText("Autopilot 70%: , ,", true), "The AI blocked it");
    EXPECT_EQ(ActivityCopy::verdictText("Autopilot 70%:", false), "The AI allowed it");
    for (const char* other : {"Autopilot without a colon", "Blocked by me: too chatty", "autopilot 70%: a ↑block"}) {
        EXPECT_EQ(ActivityCopy::verdictText(other, true), std::nullopt) << other;
    }
    EXPECT_EQ(ActivityCopy::verdictText(std::nullopt, true), std::nullopt);
    EXPECT_EQ(ActivityCopy::cleanReason("  late at night ↑block"), "late at night");
    // Just one marker is taken off the end, so an earlier one stays in the text.
    EXPECT_EQ(ActivityCopy::cleanReason("odd ↑block↓allow"), "odd ↑block");
}

TEST(ActivityCopy, VerdictOfAnAction) {
    EXPECT_EQ(ActivityCopy::verdict(Action::allow), ActivityCopy::Verdict::allowed);
    EXPECT_EQ(ActivityCopy::verdict(Action::deny), ActivityCopy::Verdict::blocked);
    EXPECT_EQ(ActivityCopy::verdict(std::nullopt), ActivityCopy::Verdict::asked);
}

}  // namespace
}  // namespace tolva
