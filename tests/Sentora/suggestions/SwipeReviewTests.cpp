/*
 * Drives a SwipeReview without a view and on a manual clock, so a fly-out ends only when a test
 * advances the time. An answer or a long enough drag calls the caller's callback first, then the
 * card flies out, and a step scheduled on the clock brings up the next one. Skips, and answers
 * under reduced motion, move on without that step. The tests read the index, drag, tally and texts
 * between these points.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "scheduling/ManualScheduler.h"
#include "suggestions/SwipeReview.h"

namespace sentora {
namespace {

using Answer = std::optional<tolva::Action>;

// The order of the members matters: the review takes a reference to the clock and its callback
// writes to `calls`, so both are declared before it and outlive it. The callback captures `this`,
// so a fixture has to stay where it was built.
struct ReviewFixture {
    ManualScheduler clock;
    std::vector<std::pair<std::size_t, Answer>> calls;
    SwipeReview review;

    explicit ReviewFixture(std::size_t cards, bool reduceMotion = false)
        : review(
              cards, [this](std::size_t card, Answer answer) { calls.emplace_back(card, answer); }, clock,
              reduceMotion) {}
};

// The answer reaches the caller before the card moves; during the fly-out nothing is taken.
TEST(SwipeReview, AnAllowFliesOutAndTakesNoAnswerUntilTheNextCardIsUp) {
    ReviewFixture f(3);
    EXPECT_EQ(f.review.progressText(), "1 of 3");
    EXPECT_TRUE(f.review.allow());
    EXPECT_EQ(f.calls, (std::vector<std::pair<std::size_t, Answer>>{{0, tolva::Action::allow}}));
    EXPECT_EQ(f.review.leaving(), SwipeReview::flyOutDistance);
    EXPECT_EQ(f.review.lean(), 1);
    EXPECT_FALSE(f.review.block());
    EXPECT_FALSE(f.review.skip());
    EXPECT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.review.index(), 0);

    // Exactly the fly-out's duration is enough to bring up the next card, with both offsets back
    // at zero.
    f.clock.advance(SwipeReview::flyOutDuration);
    EXPECT_EQ(f.review.index(), 1);
    EXPECT_EQ(f.review.leaving(), 0);
    EXPECT_EQ(f.review.drag(), 0);
    EXPECT_EQ(f.review.progressText(), "2 of 3");

    // A skip never flies out: the next answer is taken at once.
    EXPECT_TRUE(f.review.skip());
    EXPECT_EQ(f.review.index(), 2);
    EXPECT_TRUE(f.review.block());
    // The last card flies out too, so the review is finished only after the clock has moved.
    f.clock.advance(1);
    EXPECT_TRUE(f.review.finished());
    EXPECT_EQ(f.review.progressText(), "Done");
    EXPECT_EQ(f.review.progress(), 1);
    EXPECT_EQ(f.review.tally(), (SwipeReview::Tally{.blocked = 1, .allowed = 1, .skipped = 1}));
    EXPECT_EQ(f.review.tallyText(), "1 blocked · 1 allowed · 1 skipped");
    // A finished review refuses answers. The three recorded calls include the skip, which arrives
    // as an empty answer.
    EXPECT_FALSE(f.review.allow());
    EXPECT_EQ(f.calls.size(), 3u);
}

// Beyond 110 points the drag answers; at 110, or brought back before release, it springs back.
TEST(SwipeReview, ADragAnswersOnlyWhenReleasedBeyondTheAnswerDistance) {
    struct Case {
        double release;
        Answer answer;
    };
    // The limit itself does not answer, on either side: 110 and -110 spring back, 111 and -111
    // count.
    const Case cases[] = {{110, std::nullopt},
                          {111, tolva::Action::allow},
                          {-110, std::nullopt},
                          {-111, tolva::Action::deny},
                          {50, std::nullopt}};
    for (const auto& c : cases) {
        ReviewFixture f(2);
        // Every case first passes the limit to the right, so a drag that answered before its
        // release would show up here.
        f.review.setDrag(200);
        EXPECT_EQ(f.review.lean(), 1);
        f.review.setDrag(c.release);
        f.review.release(c.release);
        if (c.answer) {
            ASSERT_EQ(f.calls.size(), 1u) << c.release;
            EXPECT_EQ(f.calls[0].second, c.answer);
            // The card leaves from where it was let go, to the full distance.
            EXPECT_EQ(f.review.drag() + f.review.leaving(), SwipeReview::flyOutDistance * (c.release > 0 ? 1 : -1));
        } else {
            EXPECT_TRUE(f.calls.empty()) << c.release;
            EXPECT_EQ(f.review.drag(), 0);
        }
    }
}

// The clock is never advanced here, so the index has to move within the call that answers.
TEST(SwipeReview, WithReduceMotionAnswersAdvanceAtOnce) {
    ReviewFixture f(2, true);
    EXPECT_TRUE(f.review.block());
    EXPECT_EQ(f.review.index(), 1);
    EXPECT_EQ(f.review.leaving(), 0);
    EXPECT_TRUE(f.review.allow());
    EXPECT_TRUE(f.review.finished());
}

TEST(SwipeReview, AnEmptyReviewOpensOnTheSummary) {
    ReviewFixture f(0);
    EXPECT_TRUE(f.review.finished());
    EXPECT_EQ(f.review.progressText(), "Done");
    // With no cards there is no share to compute, so progress stays at 0 even though the review is
    // finished.
    EXPECT_EQ(f.review.progress(), 0);
    EXPECT_FALSE(f.review.allow());
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.review.tallyText(), "0 blocked · 0 allowed · 0 skipped");
}

// Gone during a fly-out: the delayed step does not run on what is left.
TEST(SwipeReview, AReviewClosedDuringAFlyOutLeavesNothingBehind) {
    // The clock is declared outside the block so that it outlives the review and can still run a
    // step left pending.
    ManualScheduler clock;
    {
        SwipeReview review(
            2, [](std::size_t, Answer) {}, clock, false);
        review.allow();
    }
    // Passes the moment the step was due. If it still ran it would touch a destroyed review, so
    // getting past this line is the check.
    clock.advance(1);
    SUCCEED();
}

}  // namespace
}  // namespace sentora
