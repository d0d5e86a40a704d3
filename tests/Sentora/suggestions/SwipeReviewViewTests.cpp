#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>
#include <optional>
#include <utility>
#include <vector>

#include "scheduling/ManualScheduler.h"
#include "suggestions/SwipeReview.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using Answer = std::pair<std::size_t, std::optional<tolva::Action>>;

// The review's view over `count` cards on a manual clock, in a window large enough for it. Its
// answers are recorded; the window's `count` counts the times it asked to close.
struct ReviewScene {
    ManualScheduler clock;
    std::vector<Answer> answers;
    SwipeReview review;
    std::optional<testing::QmlScene> scene;

    explicit ReviewScene(int count)
        : review(
              static_cast<std::size_t>(count),
              [this](std::size_t card, std::optional<tolva::Action> answer) { answers.emplace_back(card, answer); },
              clock, false) {
        QVariantList cards;
        for (int i = 0; i < count; ++i) {
            cards.append(QVariantMap{{"appName", "tool"}, {"title", QString("Card %1").arg(i)}, {"body", "Body"}});
        }
        scene.emplace(
            "SwipeReviewView { objectName: \"review\"; anchors.fill: parent; review: reviewUnderTest;"
            " cards: cardsUnderTest; onDismissed: root.count++ }\n"
            "Component.onCompleted: { root.width = 600; root.height = 720 }",
            QVariantMap{{"reviewUnderTest", QVariant::fromValue(&review)}, {"cardsUnderTest", cards}});
        scene->window().requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&scene->window(), testing::ceilingMs));
    }
    void key(Qt::Key key) { QTest::keyClick(&scene->window(), key); }
    // Drags the top card across by `width` points and lets go.
    void drag(int width) {
        auto* grip = scene->item("reviewGrip");
        ASSERT_NE(grip, nullptr);
        const QPoint start = grip->mapToScene(QPointF(grip->width() / 2, grip->height() / 2)).toPoint();
        QTest::mousePress(&scene->window(), Qt::LeftButton, {}, start);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(&scene->window(), start + QPoint(width * step / 10, 0));
        }
        QTest::mouseRelease(&scene->window(), Qt::LeftButton, {}, start + QPoint(width, 0));
    }
};

// Right allows, left blocks, down skips; while an allowed card flies out nothing else is taken;
// after the last card the keys do nothing and Escape closes.
TEST(SwipeReviewView, ArrowKeysAnswerAndAFlyingCardTakesNoOtherAnswer) {
    ReviewScene r(3);
    ASSERT_TRUE(r.scene->ready());
    r.key(Qt::Key_Right);
    r.key(Qt::Key_Left);
    EXPECT_EQ(r.answers, (std::vector<Answer>{{0, tolva::Action::allow}}));
    r.clock.advance(SwipeReview::flyOutDuration);
    r.key(Qt::Key_Down);
    r.key(Qt::Key_Left);
    r.clock.advance(SwipeReview::flyOutDuration);
    EXPECT_EQ(r.answers, (std::vector<Answer>{{0, tolva::Action::allow}, {1, std::nullopt}, {2, tolva::Action::deny}}));
    EXPECT_TRUE(r.review.finished());
    EXPECT_TRUE(r.scene->read("reviewSummary", "visible").toBool());
    EXPECT_EQ(r.scene->read("reviewTally", "text").toString(), "1 blocked · 1 allowed · 1 skipped");
    r.key(Qt::Key_Right);
    EXPECT_EQ(r.answers.size(), 3u);
    r.key(Qt::Key_Escape);
    EXPECT_EQ(r.scene->count(), 1);
}

// A drag let go at 110 points springs back; at 111 it allows, and to the left it blocks.
TEST(SwipeReviewView, ADragAnswersOnlyBeyondTheAnswerDistance) {
    ReviewScene r(2);
    ASSERT_TRUE(r.scene->ready());
    r.drag(110);
    EXPECT_TRUE(r.answers.empty());
    EXPECT_EQ(r.review.drag(), 0);
    r.drag(111);
    EXPECT_EQ(r.answers, (std::vector<Answer>{{0, tolva::Action::allow}}));
    r.clock.advance(SwipeReview::flyOutDuration);
    r.drag(-140);
    EXPECT_EQ(r.answers.back(), (Answer{1, tolva::Action::deny}));
}

TEST(SwipeReviewView, AnEmptyReviewOpensOnItsSummary) {
    ReviewScene r(0);
    ASSERT_TRUE(r.scene->ready());
    EXPECT_TRUE(r.scene->read("reviewSummary", "visible").toBool());
    EXPECT_FALSE(r.scene->read("reviewStack", "visible").toBool());
    EXPECT_EQ(r.scene->read("reviewProgress", "text").toString(), "Done");
    r.key(Qt::Key_Left);
    EXPECT_TRUE(r.answers.empty());
    r.scene->click("reviewDone");
    EXPECT_EQ(r.scene->count(), 1);
}

}  // namespace
}  // namespace sentora
