/*
 * Checks how a suggestion card is chosen and worded. Signals about a connection lead to a reason,
 * which picks the card's title and message, and separately to an action, which names its button;
 * the matrix test checks both results for the same signals. The other tests check the button
 * titles and the full card text for one app and host with varying company and count.
 */
#include <gtest/gtest.h>

#include "wording/SuggestionCopy.h"

namespace tolva {
namespace {

using Reason = SuggestionCopy::Reason;

// A clean verdict, a signed app, a public address, ordinary content and no known company, unless
// a case says otherwise.
SuggestionSignals ordinary() { return {.category = Category::content}; }

// Passes the malicious flag on only for a destination that is not private, so a malicious private
// address ends in review instead of block. Suspicion has no part in the action.
SuggestionAction actionFor(const SuggestionSignals& s) {
    return suggestionAction(s.malicious && !s.privateDestination, s.unsignedApp, s.category, s.knownCompany);
}

TEST(SuggestionCopy, ReasonAndActionMatrix) {
    struct Case {
        const char* what;
        SuggestionSignals signals;
        Reason reason;
        SuggestionAction action;
    };
    // Starts each case from a new ordinary() value and returns the changed copy, so no flag leaks
    // from one case into the next.
    auto with = [](auto change) {
        SuggestionSignals s = ordinary();
        change(s);
        return s;
    };
    // The order of the reasons matters when several signals are set: suspicion comes before a
    // missing signature, and telemetry before a known company. A private address silences
    // malicious and suspicious, but not a missing signature, which still blocks.
    const Case cases[] = {
        {"malicious", with([](auto& s) { s.malicious = s.suspicious = true; }), Reason::threat,
         SuggestionAction::block},
        {"malicious on a private address",
         with([](auto& s) { s.malicious = s.suspicious = s.privateDestination = true; }), Reason::unknown,
         SuggestionAction::review},
        {"suspicious, known company", with([](auto& s) { s.suspicious = s.knownCompany = true; }), Reason::unusual,
         SuggestionAction::createRule},
        {"suspicious and unsigned", with([](auto& s) { s.suspicious = s.unsignedApp = true; }), Reason::unusual,
         SuggestionAction::block},
        {"unsigned to a private address", with([](auto& s) { s.unsignedApp = s.privateDestination = true; }),
         Reason::unsignedApp, SuggestionAction::block},
        {"telemetry of a known company", with([](auto& s) {
             s.category = Category::telemetry;
             s.knownCompany = true;
         }),
         Reason::tracking, SuggestionAction::block},
        {"known company, sign-in", with([](auto& s) {
             s.category = Category::auth;
             s.knownCompany = true;
         }),
         Reason::knownCompany, SuggestionAction::createRule},
        {"nothing known", ordinary(), Reason::unknown, SuggestionAction::review},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SuggestionCopy::reason(c.signals), c.reason) << c.what;
        EXPECT_EQ(actionFor(c.signals), c.action) << c.what;
    }
    // This overload takes four facts as plain values and has no place for suspicion. With all of
    // them set the threat wins; without it the missing signature does, and telemetry comes after
    // both.
    EXPECT_EQ(SuggestionCopy::reason(true, true, Category::telemetry, true), Reason::threat);
    EXPECT_EQ(SuggestionCopy::reason(false, true, Category::telemetry, true), Reason::unsignedApp);
    EXPECT_EQ(SuggestionCopy::reason(false, false, Category::telemetry, false), Reason::tracking);
}

TEST(SuggestionCopy, ButtonTitles) {
    EXPECT_EQ(title(SuggestionAction::block), "Block");
    EXPECT_EQ(title(SuggestionAction::createRule), "Create rule");
    EXPECT_EQ(title(SuggestionAction::review), "Review");
    // The raw value is the identifier, not the button title, and an unknown one gives nullopt
    // rather than a default action.
    EXPECT_EQ(fromRawValue<SuggestionAction>("createRule"), SuggestionAction::createRule);
    EXPECT_EQ(fromRawValue<SuggestionAction>("ignore"), std::nullopt);
}

TEST(SuggestionCopy, CardTexts) {
    using Text = SuggestionCopy::Text;
    const std::optional<std::string> acme = "Acme";
    // Without a company the tracking and known company texts name the host instead.
    const std::optional<std::string> none;
    struct Case {
        Reason reason;
        std::optional<std::string> company;
        // The tracking text words 1 as "once", while 0 and 12 are written as a number with
        // "times".
        std::int64_t count;
        Text text;
    };
    const Case cases[] = {
        {Reason::threat,
         acme,
         1,
         {"A risky website was contacted",
          "Notes contacted api.acme.io, which is on a threat list. Blocking it is the safe choice."}},
        {Reason::unusual,
         acme,
         1,
         {"Unusual activity from Notes",
          "Notes’s connection to api.acme.io shows several unusual signs. Take a look before you decide."}},
        {Reason::unsignedApp,
         acme,
         1,
         {"An unverified app is online",
          "“Notes” isn’t signed by a known developer and is talking to api.acme.io. Block it unless you trust it."}},
        {Reason::tracking,
         acme,
         1,
         {"Stop Notes’s tracking",
          "Notes sent usage data to Acme once. You won’t notice any difference if you block it."}},
        {Reason::tracking,
         none,
         12,
         {"Stop Notes’s tracking",
          "Notes sent usage data to api.acme.io 12 times. You won’t notice any difference if you block it."}},
        {Reason::tracking,
         acme,
         0,
         {"Stop Notes’s tracking",
          "Notes sent usage data to Acme 0 times. You won’t notice any difference if you block it."}},
        {Reason::knownCompany,
         acme,
         1,
         {"Always allow Notes?", "Notes talks to Acme regularly. Make it a rule so Vigila stops asking."}},
        {Reason::knownCompany,
         none,
         1,
         {"Always allow Notes?", "Notes talks to api.acme.io regularly. Make it a rule so Vigila stops asking."}},
        {Reason::unknown,
         acme,
         1,
         {"Notes connected somewhere new", "No rule covers api.acme.io yet. Take a quick look and decide."}},
    };
    for (const auto& c : cases) {
        // The reason alone would not tell the three tracking cases apart, so the count is printed
        // too.
        EXPECT_EQ(SuggestionCopy::text("Notes", "api.acme.io", c.company, c.reason, c.count), c.text)
            << static_cast<int>(c.reason) << " " << c.count;
    }
}

}  // namespace
}  // namespace tolva
