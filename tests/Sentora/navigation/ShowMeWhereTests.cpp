/*
 * Drives the jump from a help topic to its place in the app. A post puts a request into Navigation
 * at once and leaves the start and the end of the glow to the clock, which is manual here, so no
 * delay passes until a test advances it. The glow's end is matched by anchor text and not by
 * request, which the tests of a later anchor and of a repeated one show from both sides.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "help/HelpCatalog.h"
#include "navigation/Navigation.h"
#include "navigation/ShowMeWhere.h"
#include "scheduling/ManualScheduler.h"

namespace sentora {
namespace {

// Dereferences the look-up unchecked, so the id must be in the catalogue. The loop over the topics
// outside the pages tests for that first.
const tolva::HelpTopic& topic(const char* id) { return *tolva::HelpCatalog::topic(id); }

struct Help {
    ManualScheduler clock;
    Navigation navigation;
    std::string highlight() const { return navigation.helpHighlight().value_or("none"); }
};

// The request comes at once, the glow 0.35 s later, and it ends 4 s after that.
TEST(ShowMeWhere, PostsTheRequestThenGlowsFromAThirdOfASecondForFourSeconds) {
    Help help;
    ASSERT_TRUE(ShowMeWhere::post(topic("protection.killSwitch"), help.navigation, help.clock));
    ASSERT_TRUE(help.navigation.helpRequest());
    EXPECT_EQ(help.navigation.helpRequest()->page, "Protection");
    EXPECT_EQ(help.navigation.helpRequest()->anchor, "protection.killSwitch");
    EXPECT_EQ(help.navigation.helpAnchorText(), "protection.killSwitch");
    help.clock.advance(0.34);
    EXPECT_EQ(help.highlight(), "none");
    help.clock.advance(0.02);
    EXPECT_EQ(help.highlight(), "protection.killSwitch");
    // 0.36 + 3.98 puts the clock at 4.34 s, just short of the end at 0.35 + 4 = 4.35 s. The last
    // step reaches 4.36 s.
    help.clock.advance(3.98);
    EXPECT_EQ(help.highlight(), "protection.killSwitch");
    help.clock.advance(0.02);
    EXPECT_EQ(help.highlight(), "none");
}

// B replaces A at its own 0.35 s; A's end finds B and leaves it; B ends 4.35 s after B.
TEST(ShowMeWhere, ALaterAnchorTakesOverAndKeepsItsOwnEnd) {
    Help help;
    ShowMeWhere::post(topic("protection.killSwitch"), help.navigation, help.clock);
    help.clock.advance(1);
    // Copied before the second post, which replaces the request it is read from.
    const auto first = help.navigation.helpRequest()->id;
    ShowMeWhere::post(topic("protection.modes"), help.navigation, help.clock);
    EXPECT_NE(help.navigation.helpRequest()->id, first);
    help.clock.advance(0.35);
    EXPECT_EQ(help.highlight(), "protection.modes");
    help.clock.advance(3.0);  // 4.35 s after A: A's end finds B
    EXPECT_EQ(help.highlight(), "protection.modes");
    help.clock.advance(1.0);  // 4.35 s after B
    EXPECT_EQ(help.highlight(), "none");
}

// The first request's end finds the same text and ends the glow of both.
TEST(ShowMeWhere, TheSameAnchorTwiceEndsWithTheFirst) {
    Help help;
    ShowMeWhere::post(topic("protection.killSwitch"), help.navigation, help.clock);
    help.clock.advance(2);
    ShowMeWhere::post(topic("protection.killSwitch"), help.navigation, help.clock);
    // 4.36 s after the first post but only 2.36 s after the second, whose own end would come at
    // 6.35 s.
    help.clock.advance(2.36);
    EXPECT_EQ(help.highlight(), "none");
    help.clock.advance(2);
    EXPECT_EQ(help.highlight(), "none");
}

TEST(ShowMeWhere, OnlyPageTopicsPostAndOnlyAnchorsGlow) {
    Help help;
    QSignalSpy requests(&help.navigation, &Navigation::helpRequestChanged);
    QSignalSpy glows(&help.navigation, &Navigation::helpHighlightChanged);
    for (const char* elsewhere : {"settings.language", "menubar", "prompt"}) {
        if (!tolva::HelpCatalog::topic(elsewhere)) continue;
        EXPECT_FALSE(ShowMeWhere::post(topic(elsewhere), help.navigation, help.clock)) << elsewhere;
    }
    // A copy, so the changed destination does not touch the catalogue.
    auto unknownPage = topic("page.home");
    unknownPage.destination = tolva::HelpTopic::Destination::page("Nowhere", "home.ask");
    EXPECT_FALSE(ShowMeWhere::post(unknownPage, help.navigation, help.clock));
    EXPECT_EQ(requests.count(), 0);

    EXPECT_TRUE(ShowMeWhere::post(topic("page.activity"), help.navigation, help.clock));
    ShowMeWhere::goTo(Page::rules, help.navigation);
    EXPECT_EQ(help.navigation.helpRequest()->page, "Rules");
    EXPECT_EQ(help.navigation.helpRequest()->anchor, "");
    // Well past the 4.35 s a glow would need. The two requests are the topic's and goTo's, and
    // neither names an anchor.
    help.clock.advance(10);
    EXPECT_EQ(requests.count(), 2);
    EXPECT_EQ(glows.count(), 0);
}

}  // namespace
}  // namespace sentora
