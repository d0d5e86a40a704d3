/*
 * Tests what a prompt card says about a connection: whether it leans to blocking, its badge, its
 * texts and its detail rows. The cards are built by cardFor() from an app's origin and an optional
 * probability of denial; tests then set further flow fields where they need them. The texts are
 * worked out from the card's current fields on each call, so a test can change a field and ask
 * again.
 */
#include <gtest/gtest.h>

#include "prompts/PromptCard.h"

namespace sentora {
namespace {

// The card takes its percent formatter as an argument. This one gives the same text in any locale,
// so the expected strings can be written out.
std::string plainPercent(int percent) { return std::to_string(percent) + "%"; }

// An origin left at its defaults is an unsigned app: no signing ID, no team, not from a package,
// not modified.
struct Origin {
    std::optional<std::string> signingID;
    std::optional<std::string> teamID;
    bool platform = false;
    bool modified = false;
};

// Without pDeny the card has no suggestion at all, which is not the same as a suggestion of 0.0.
// The flow starts with an address and no host name.
PromptCard cardFor(Origin origin, std::optional<double> pDeny = std::nullopt) {
    PromptCard card;
    card.flow.app = {.signingID = origin.signingID,
                     .teamID = origin.teamID,
                     .path = "/opt/tool/bin/tool",
                     .isPlatformBinary = origin.platform,
                     .signatureInvalid = origin.modified};
    card.flow.remoteIP = "192.0.2.10";
    card.flow.remotePort = 443;
    if (pDeny) card.suggestion = tolva::AutopilotDecision{.pDeny = *pDeny};
    return card;
}

const Origin package{.signingID = "curl", .teamID = std::nullopt, .platform = true};
// It has no signing ID, just like the unsigned app, and only the platform flag tells them apart.
// It must still count as a system package.
const Origin packageWithoutName{.signingID = std::nullopt, .teamID = std::nullopt, .platform = true};
const Origin flatpak{.signingID = "org.example.Notes", .teamID = "flatpak"};
const Origin signedWithoutTeam{.signingID = "tool", .teamID = std::nullopt};
const Origin unsignedApp{};
// This is the curl package with one flag added, so any difference from it comes from the
// modification alone.
const Origin modified{.signingID = "curl", .teamID = std::nullopt, .platform = true, .modified = true};

TEST(PromptCard, ItLeansToBlockingFromTheAppsOriginAndTheSuggestion) {
    struct Case {
        const char* name;
        Origin origin;
        std::optional<double> pDeny;
        bool leansBlock;
    };
    // A modified app leans to blocking whatever the suggestion says. Otherwise a suggestion
    // decides, with one half already counting as block, so an unsigned app at 0.2 leans to
    // allowing. With no suggestion only the unsigned app leans to blocking.
    const Case cases[] = {
        {"modified, calm suggestion", modified, 0.1, true},
        {"modified, no suggestion", modified, std::nullopt, true},
        {"signed at one half", flatpak, 0.5, true},
        {"signed below one half", flatpak, 0.3, false},
        {"signed, no suggestion", flatpak, std::nullopt, false},
        {"unsigned, no suggestion", unsignedApp, std::nullopt, true},
        {"unsigned, calm suggestion", unsignedApp, 0.2, false},
        {"package without a name, no suggestion", packageWithoutName, std::nullopt, false},
        {"package without a name, wary suggestion", packageWithoutName, 0.9, true},
    };
    for (const auto& [name, origin, pDeny, leansBlock] : cases)
        EXPECT_EQ(cardFor(origin, pDeny).leansBlock(), leansBlock) << name;
}

TEST(PromptCard, TheBadgeAndSignedByTellTheAppsProvenance) {
    struct Case {
        Origin origin;
        PromptCard::Badge badge;
        std::string signedBy;
    };
    // The modified app also has a signing ID and the platform flag, yet the modification comes
    // first in both badge and text. A missing team shows as a question mark, and a package without
    // a name keeps the separator with nothing after it.
    const Case cases[] = {
        {modified, PromptCard::Badge::modified, "Modified since installed: a rule will match this path only"},
        {package, PromptCard::Badge::none, "System package · curl"},
        {packageWithoutName, PromptCard::Badge::none, "System package · "},
        {flatpak, PromptCard::Badge::none, "org.example.Notes · Team flatpak"},
        {signedWithoutTeam, PromptCard::Badge::none, "tool · Team ?"},
        {unsignedApp, PromptCard::Badge::unverified, "Unsigned"},
    };
    for (const auto& [origin, badge, signedBy] : cases) {
        const auto card = cardFor(origin);
        EXPECT_EQ(card.badge(), badge) << signedBy;
        EXPECT_EQ(card.signedByText(), signedBy);
    }
    EXPECT_EQ(PromptCard::badgeText(PromptCard::Badge::none), "");
    EXPECT_NE(PromptCard::badgeText(PromptCard::Badge::modified), PromptCard::badgeText(PromptCard::Badge::unverified));
}

TEST(PromptCard, TheLeanShowsTheLargerSideAsAPercentage) {
    // The side shown is the larger of pDeny and 1 - pDeny: 0.3 gives 0.7 for allow, so 70%. A tie
    // at 0.5 goes to block, matching the lean, and 0.999 rounds up to 100%.
    const std::pair<std::optional<double>, std::optional<std::string>> cases[] = {
        {0.5, "block (50%)"},  {0.3, "allow (70%)"},         {0.999, "block (100%)"},
        {0.0, "allow (100%)"}, {std::nullopt, std::nullopt},
    };
    for (const auto& [pDeny, text] : cases) EXPECT_EQ(cardFor(flatpak, pDeny).leanText(&plainPercent), text);
}

TEST(PromptCard, SuggestionSentenceFollowsTheLean) {
    EXPECT_EQ(cardFor(flatpak).suggestionText(), std::nullopt);
    // Only the beginning of the sentence is checked. At exactly one half it already speaks of
    // blocking, as the lean does.
    EXPECT_TRUE(cardFor(flatpak, 0.5).suggestionText()->starts_with("Vigila suggests blocking this"));
    EXPECT_TRUE(cardFor(flatpak, 0.2).suggestionText()->starts_with("Vigila thinks this is safe"));
}

TEST(PromptCard, DetailRowsSayOnlyWhatIsKnown) {
    auto card = cardFor(flatpak, 0.3);
    // The reasons are what fills the "AI signals" row, and the suggestion itself fills "AI lean".
    card.suggestion->reasons = {{"port:443", -0.4}};
    card.flow.remotePort = 53;
    card.flow.proto = tolva::NetProto::udp;
    // The host name is set only as a resolved one, which is what brings the "Name" row and its
    // note about DNS.
    card.flow.resolvedHost = "dns.example";
    const auto rows = card.detailRows(&plainPercent);
    std::vector<std::string> labels;
    for (const auto& row : rows) labels.push_back(row.label);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"Address", "Port", "Name", "Signed by", "App path", "AI lean", "AI signals"}));
    EXPECT_EQ(rows[1].value, "53 · UDP");
    EXPECT_EQ(rows[2].value, "Learned from DNS");
    EXPECT_EQ(rows[5].value, "allow (70%)");

    // A name the flow carries itself needs no row; without a suggestion no autopilot rows.
    auto named = cardFor(unsignedApp);
    named.flow.remoteHost = "api.example";
    named.flow.resolvedHost = "api.example";
    // The list still holds the first card's labels and must be emptied before it is used again.
    labels.clear();
    for (const auto& row : named.detailRows(&plainPercent)) labels.push_back(row.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Address", "Port", "Signed by", "App path"}));
}

TEST(PromptCard, HeaderTextsAndCountdown) {
    // The fields are filled from the weakest source to the strongest: a resolved name replaces the
    // address, and a name the flow carries replaces both.
    auto card = cardFor(package);
    EXPECT_EQ(card.hostText(), "192.0.2.10");
    card.flow.resolvedHost = "resolved.example";
    EXPECT_EQ(card.hostText(), "resolved.example");
    card.flow.remoteHost = "named.example";
    EXPECT_EQ(card.hostText(), "named.example");
    // The name in the title is the last part of the app's path, not its signing ID, which is curl
    // here.
    EXPECT_EQ(card.title(), "“tool” wants to connect to");

    EXPECT_EQ(card.destinationLine(), std::nullopt);
    card.company = "GitHub";
    card.country = "ZZ";  // no name for it: the code stands in
    EXPECT_EQ(card.destinationLine(), "GitHub · ZZ");

    EXPECT_EQ(PromptCard::waitingText(0), "");
    EXPECT_EQ(PromptCard::waitingText(3), "3 more waiting");
    // Seconds are rounded up, so 59.5 shows as 1:00 and 0.2 still shows a second left. Time
    // already past stays at 0:00, 725 is 12 minutes and 5 seconds, and hours appear from 3600 on.
    const std::pair<double, const char*> countdowns[] = {
        {59.5, "1:00"}, {42.0, "0:42"}, {0.2, "0:01"}, {-3, "0:00"}, {725, "12:05"}, {3600, "1:00:00"},
    };
    for (const auto& [seconds, text] : countdowns) EXPECT_EQ(PromptCard::countdownText(seconds), text) << seconds;
    EXPECT_EQ(PromptCard::optionsHelp(LifetimeChoice::forever, ScopeChoice::host), "Always · Only this address");
}

}  // namespace
}  // namespace sentora
