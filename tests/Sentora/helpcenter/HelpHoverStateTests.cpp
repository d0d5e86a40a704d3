/*
 * Plays a pointer moving between a control and its help card against a clock the test advances.
 * Resting 0.8 s on the control opens the card, and leaving both control and card closes it after
 * 0.25 s. The checks sit just before and just after those limits.
 */
#include <gtest/gtest.h>

#include "helpcenter/HelpHoverState.h"
#include "scheduling/ManualScheduler.h"

namespace sentora {
namespace {

struct Hover {
    ManualScheduler clock;
    HelpHoverState state;
    Hover() {
        state.setScheduler(&clock);
        state.setTopicID("page.home");
    }
};

TEST(HelpHover, CrossingAControlQuicklyShowsNoCard) {
    Hover hover;
    hover.state.enterControl();
    // This is 0.01 s short of opening. The 2 s after leaving show that the pending opening was
    // called off, not merely late.
    hover.clock.advance(0.79);
    hover.state.leaveControl();
    hover.clock.advance(2);
    EXPECT_FALSE(hover.state.shown());
}

TEST(HelpHover, RestingShowsTheCardWhichStaysOnTheCardAndClosesAfterLeavingBoth) {
    Hover hover;
    hover.state.enterControl();
    hover.clock.advance(0.8);
    ASSERT_TRUE(hover.state.shown());
    EXPECT_EQ(hover.state.topic().value("title").toString(), "Home");
    // Onto the card: the hide check finds the pointer on it.
    hover.state.leaveControl();
    hover.state.enterCard();
    hover.clock.advance(1);
    EXPECT_TRUE(hover.state.shown());
    // Back onto the control within 0.25 s keeps it too.
    hover.state.leaveCard();
    // 0.2 s is inside the 0.25 s of grace, so returning now has to cancel the closing that leaving
    // the card began.
    hover.clock.advance(0.2);
    hover.state.enterControl();
    hover.clock.advance(1);
    EXPECT_TRUE(hover.state.shown());
    // Off both: closed 0.25 s later, not before.
    hover.state.leaveControl();
    // 0.24 s and then 0.26 s in total bracket the 0.25 s limit.
    hover.clock.advance(0.24);
    EXPECT_TRUE(hover.state.shown());
    hover.clock.advance(0.02);
    EXPECT_FALSE(hover.state.shown());
}

TEST(HelpHover, WithoutATopicNothingOpensAndADismissedCardNeedsANewRest) {
    Hover none;
    none.state.setTopicID("");
    none.state.enterControl();
    none.clock.advance(2);
    EXPECT_FALSE(none.state.shown());
    EXPECT_TRUE(none.state.topic().isEmpty());

    Hover hover;
    hover.state.enterControl();
    hover.clock.advance(0.8);
    hover.state.dismissed();
    // The pointer has not left the control, and time alone does not bring the card back. Only
    // leaving and entering again starts a new rest.
    hover.clock.advance(2);
    EXPECT_FALSE(hover.state.shown());
    hover.state.leaveControl();
    hover.state.enterControl();
    hover.clock.advance(0.8);
    EXPECT_TRUE(hover.state.shown());
}

}  // namespace
}  // namespace sentora
