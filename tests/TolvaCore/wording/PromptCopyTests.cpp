/*
 * Covers the sentences of the connection prompt: the title, the place line, the recommendation and
 * the phrases it is built from. A recommendation starts from the decision's probability of
 * denying, which sets the direction, then picks reasons whose weight points the same way and turns
 * their keys into phrases. A learned habit takes the place of that sentence altogether. Reason
 * keys are matched as text, so a renamed key in the model silently loses its phrase here.
 */
#include <gtest/gtest.h>

#include "autopilot/FlowFeatures.h"
#include "wording/PromptCopy.h"

namespace tolva {
namespace {

// Choice and habit are fixed, so the probability and the reasons are what vary between cases; a
// test that needs a habit sets it afterwards.
AutopilotDecision decision(double pDeny, std::vector<AutopilotDecision::Reason> reasons) {
    return {AutopilotDecision::Choice::ask, pDeny, std::move(reasons), std::nullopt};
}

TEST(PromptCopy, TitleAndPlaceLine) {
    EXPECT_EQ(PromptCopy::title("Mail"), "“Mail” wants to connect to");
    const std::optional<std::string> none;
    // An empty string has to behave like a missing one, or the line would begin or end with a
    // stray separator.
    const std::optional<std::string> empty = "";
    // The country is passed first but printed last.
    EXPECT_EQ(PromptCopy::placeLine("France", "Acme"), "Acme · France");
    EXPECT_EQ(PromptCopy::placeLine(none, "Acme"), "Acme");
    EXPECT_EQ(PromptCopy::placeLine("France", empty), "France");
    EXPECT_EQ(PromptCopy::placeLine(empty, empty), std::nullopt);
    EXPECT_EQ(PromptCopy::destinationLine(none, none), std::nullopt);
}

TEST(PromptCopy, RecommendationKeepsTheTwoStrongestAgreeingReasons) {
    struct Case {
        const char* what;
        AutopilotDecision decision;
        const char* text;
    };
    // Positive weights argue for blocking and negative ones for allowing, and from 0.5 upwards the
    // text suggests blocking. In the first row "familiar" at -0.7 outweighs "unsigned" at 0.4 but
    // points the other way, so it is dropped. What remains is ranked by size regardless of sign:
    // -0.9 comes before -0.2 when allowing. Repeated phrases and keys without a phrase do not use
    // up one of the two places.
    const Case cases[] = {
        {"night, unsigned, familiar", decision(0.8, {{"familiar", -0.7}, {"unsigned", 0.4}, {"night", 0.9}}),
         "Vigila suggests blocking this: it happened at night and the app isn't from a verified developer."},
        {"exactly one half leans to blocking", decision(0.5, {{"familiar", -2}, {"ip-only", 0.1}}),
         "Vigila suggests blocking this: there's no website name."},
        {"allowing keeps negative weights", decision(0.2, {{"night", 3}, {"familiar", -0.2}, {"cat:app", -0.9}}),
         "Vigila thinks this is safe: it's the app's own service and this app has used it before."},
        {"weight zero never counts", decision(0.9, {{"night", 0}}), "Vigila suggests blocking this."},
        {"equal weights keep the model's order",
         decision(0.9, {{"brand:Acme", 0.5}, {"plaintext-port", -0.5}, {"cat:telemetry", 0.5}, {"night", 0.5}}),
         "Vigila suggests blocking this: it belongs to Acme and it sends usage data."},
        {"a repeated phrase counts once", decision(0.9, {{"app+domain:a", 0.9}, {"app+domain:b", 0.8}, {"night", 0.1}}),
         "Vigila suggests blocking this: you've answered for this before and it happened at night."},
        {"reasons without phrases", decision(0.9, {{"cat:nonsense", 1}, {"brand:", 1}, {"cat:auth:x", 1}}),
         "Vigila suggests blocking this."},
        {"no reasons", decision(0.1, {}), "Vigila thinks this is safe."},
    };
    for (const auto& c : cases) EXPECT_EQ(PromptCopy::recommendation(c.decision), c.text) << c.what;
    EXPECT_EQ(PromptCopy::recommendation(std::nullopt), std::nullopt);

    // The decision itself leans to allowing, yet the sentence speaks of blocking: the habit wins
    // over both the probability and the reasons.
    AutopilotDecision remembered = decision(0.1, {{"night", -1}});
    remembered.habit = LearnedHabit::similar(true, 2, {"a.com", "b.com"});
    EXPECT_EQ(PromptCopy::recommendation(remembered),
              "You blocked 2 similar connections before, like a.com and b.com.");
}

TEST(PromptCopy, Leaning) {
    using Leaning = std::pair<bool, double>;
    // The first flag outweighs a decision of 0.2, and the number returned is the last argument,
    // not the decision's. With no decision, the second row gets its answer from the arguments as
    // well.
    EXPECT_EQ(PromptCopy::leaning(decision(0.2, {}), true, false, 0.7), (Leaning{true, 0.7}));
    EXPECT_EQ(PromptCopy::leaning(std::nullopt, false, true, 0.6), (Leaning{true, 0.6}));
    // With a decision and the first flag unset, the probability decides: 0.5 already leans to
    // blocking, while 0.49 does not, even with the second flag set.
    EXPECT_EQ(PromptCopy::leaning(decision(0.5, {}), false, false, 0.1), (Leaning{true, 0.5}));
    EXPECT_EQ(PromptCopy::leaning(decision(0.49, {}), false, true, 0.1), (Leaning{false, 0.49}));
}

TEST(PromptCopy, HabitSentences) {
    // A count of one switches to the singular and names its host after a colon. Three hosts are
    // joined with a comma before "and", two without. A habit learned by concept names the kind of
    // traffic instead.
    const std::pair<LearnedHabit, const char*> cases[] = {
        {LearnedHabit::similar(true, 1, {"a.com"}), "You blocked a similar connection before: a.com."},
        {LearnedHabit::similar(true, 0, {}), "You blocked 0 similar connections before, like ."},
        {LearnedHabit::similar(true, 2, {"a.com", "b.com"}),
         "You blocked 2 similar connections before, like a.com and b.com."},
        {LearnedHabit::similar(false, 1, {"a.com"}), "You allowed a similar connection before: a.com."},
        {LearnedHabit::similar(false, 3, {"a.com", "b.com", "c.com"}),
         "You allowed 3 similar connections before, like a.com, b.com, and c.com."},
        {LearnedHabit::byConcept(HostConcept::crashReports, 1, {"x.io"}),
         "You block crash reports (1 times, like x.io). This looks like crash reports too."},
    };
    for (const auto& [habit, text] : cases) EXPECT_EQ(PromptCopy::similarDecision(habit), text);
}

TEST(PromptCopy, ReasonPhrases) {
    // Keys match exactly, case included. For a brand, everything after the first colon is the
    // name, so "a:b" survives whole and an empty name gives no phrase; "app+domain:" needs only
    // its prefix. The table holds plain character pointers, so the key taken through data() must
    // be null-terminated.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"cat:auth", "it's a sign-in service"},
        {"cat:calls", "it's used for calls"},
        {"cat:content", "it's ordinary web content"},
        {"cat:unknown", "its purpose is unknown"},
        {"cat:Auth", std::nullopt},
        {"brand:Acme Corp", "it belongs to Acme Corp"},
        {"brand:", std::nullopt},
        {"brand:a:b", "it belongs to a:b"},
        {"app+domain:", "you've answered for this before"},
        {"port:22", std::nullopt},
        {FlowFeatures::platformBinaryKey.data(), "it's part of the system"},  // the key the features carry
        {"invalid-signature", "the app's signature is broken"},
        {"unknown-company", "the company is unknown"},
        {"new-for-app", "it's new for this app"},
        {"plaintext-port", "the connection isn't encrypted"},
        {"Night", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [key, phrase] : cases) EXPECT_EQ(PromptCopy::reasonPhrase(key), phrase) << key;
}

TEST(PromptCopy, KindsOfTraffic) {
    // These names are lower case because they also appear in the middle of sentences, as in "You
    // block crash reports".
    const std::pair<HostConcept, const char*> cases[] = {
        {HostConcept::telemetry, "telemetry"},      {HostConcept::ads, "ads"},
        {HostConcept::tracking, "tracking"},        {HostConcept::crashReports, "crash reports"},
        {HostConcept::signIn, "sign-in"},           {HostConcept::updates, "updates"},
        {HostConcept::licensing, "licence checks"}, {HostConcept::push, "notifications"},
    };
    // The trailing underscore is needed because concept is a keyword from C++20 on.
    for (const auto& [concept_, name] : cases) EXPECT_EQ(title(concept_), name);
    EXPECT_EQ(PromptCopy::listText({}), "");
    EXPECT_EQ(PromptCopy::listText({"one"}), "one");
}

}  // namespace
}  // namespace tolva
