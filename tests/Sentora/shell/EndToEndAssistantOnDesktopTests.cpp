// Orders to the assistant end to end: typed into Home's Ask bar, read by a scripted model server on
// loopback where the order reader cannot read them, confirmed on the plan card, and carried out
// in the rule store and the filter, which then decides real connects.

#include <QQuickItem>
#include <algorithm>
#include <cstdlib>

#include "assistant/AIEngine.h"
#include "assistant/CommandCenter.h"
#include "shell/EndToEndRun.h"
#include "support/FakeModelServer.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

using namespace endtoend;

// The filter and the application with a ready model server on loopback, for orders to the assistant.
class EndToEndAssistantOnDesktop : public EndToEndRun {
protected:
    void SetUp() override {
        prepare();
        if (IsSkipped() || HasFatalFailure()) return;
        modelServer_.start();
        ::setenv("OLLAMA_HOST", ("127.0.0.1:" + std::to_string(modelServer_.port())).c_str(), 1);
        startFilter(std::filesystem::read_symlink("/proc/self/exe"));
        if (HasFatalFailure()) return;
        startApplication();
    }
    void TearDown() override {
        EndToEndRun::TearDown();
        ::unsetenv("OLLAMA_HOST");
    }

    // Types the order into Home's Ask bar, sends it with Return, and waits for its plan card.
    QQuickItem* planFor(QQuickWindow* window, const QString& order) {
        QQuickItem* field = nullptr;
        if (!QTest::qWaitFor([&] { return (field = findNamed(window->contentItem(), "askField")) != nullptr; },
                             ceilingMs)) {
            ADD_FAILURE() << "no ask field on Home";
            return nullptr;
        }
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window, ceilingMs)) {
            ADD_FAILURE() << "the main window never became active";
            return nullptr;
        }
        field->forceActiveFocus();
        if (!QTest::qWaitFor([&] { return field->hasActiveFocus(); }, ceilingMs)) {
            ADD_FAILURE() << "the ask field never took the keyboard";
            return nullptr;
        }
        for (const QChar c : order) QTest::keyClick(window, c.toLatin1());
        if (!QTest::qWaitFor([&] { return field->property("text").toString() == order; }, ceilingMs)) {
            ADD_FAILURE() << "the ask field holds \"" << field->property("text").toString().toStdString() << "\"";
            return nullptr;
        }
        QTest::keyClick(window, Qt::Key_Return);
        auto* card = findNamed(window->contentItem(), "planCard");
        if (!card || !QTest::qWaitFor([&] { return card->isVisible(); }, ceilingMs)) return nullptr;
        return card;
    }
    void clickApply(QQuickWindow* window, QQuickItem* card) {
        auto* apply = findItem(card, "ActionButton", "Apply");
        ASSERT_NE(apply, nullptr);
        clickOn(window, apply);
    }

    tolva::testing::FakeModelServer modelServer_;
};

// An order the order reader reads, with a time window, becomes rules that the filter stores with
// their window; one only the model server can read becomes a rule under which the filter refuses
// the next connect to the server it names, asking nobody.
TEST_F(EndToEndAssistantOnDesktop, OrdersTypedInTheAskBarBecomeRulesThatTheFilterKeepsAndDecidesBy) {
    auto* window = mainWindow();
    ASSERT_NE(window, nullptr);
    // The model server answers: the Ask bar says the AI is ready and shows no set-up guide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().ai().isReady(); }, ceilingMs));

    auto* card = planFor(window, "block Slack at night");
    ASSERT_NE(card, nullptr) << model().commands().message().value_or("(no message)");
    savePicture(window, "assistant-1-plan");
    const int updates = filterLogLines("rules updated");
    clickApply(window, card);
    ASSERT_FALSE(HasFatalFailure());

    const auto assistantRules = [&] {
        std::vector<tolva::Rule> found;
        for (const auto& rule : model().rules().rules()) {
            if (rule.group == "Assistant") found.push_back(rule);
        }
        return found;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !assistantRules().empty(); }, ceilingMs));
    for (const auto& rule : assistantRules()) {
        EXPECT_EQ(rule.schedule, tolva::RuleSchedule::night);
        EXPECT_EQ(rule.action, tolva::Action::deny);
        EXPECT_EQ(rule.note, "Sentora assistant: \u201Cblock Slack at night\u201D");
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > updates; }, ceilingMs))
        << filter_->errorText();
    // What the filter stored of what it was sent holds the rule's window.
    const auto stored = tolva::testing::openDatabase(sharedFolder() / "tolva.sqlite")->rules();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(std::ranges::any_of(*stored, [](const tolva::Rule& rule) {
        return rule.group == "Assistant" && rule.schedule == tolva::RuleSchedule::night;
    }));
    EXPECT_TRUE(model().commands().message().value_or("").starts_with("Done: "));
    savePicture(window, "assistant-2-done");

    modelServer_.queueChats({{200, std::string(R"({"model":"gemma4:e2b","message":{"role":"assistant","content":)") +
                                       R"("{\"type\":\"rule\",\"action\":\"block\",\"app\":null,\"target\":\")" +
                                       refusedAddress + R"(\",\"value\":null}"},"done":true})"}});
    const auto chats = std::ranges::count(modelServer_.paths(), std::string("/api/chat"));
    card = planFor(window, QString("nothing here may ever reach ") + refusedAddress);
    ASSERT_NE(card, nullptr) << model().commands().message().value_or("(no message)");
    EXPECT_GT(std::ranges::count(modelServer_.paths(), std::string("/api/chat")), chats);
    savePicture(window, "assistant-3-plan-read-by-the-model");
    const int pushes = filterLogLines("rules updated");
    clickApply(window, card);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedRule(refusedAddress) != nullptr; }, ceilingMs))
        << model().commands().message().value_or("(no message)");
    const auto ruleID = storedRule(refusedAddress)->id;
    EXPECT_EQ(storedRule(refusedAddress)->action, tolva::Action::deny);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > pushes; }, ceilingMs))
        << filter_->errorText();
    auto refused = fetch(refusedAddress);
    EXPECT_EQ(finished(refused).status, curlCouldNotConnect) << filter_->errorText();
    EXPECT_EQ(model().prompts().count(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return blockedBy(refusedAddress, ruleID); }, ceilingMs));
}

TEST_F(EndToEndAssistantOnDesktop, TheKillSwitchOrderedInTheAskBarRefusesTheNextConnect) {
    auto* window = mainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().ai().isReady(); }, ceilingMs));
    auto* card = planFor(window, "turn on the kill switch");
    ASSERT_NE(card, nullptr) << model().commands().message().value_or("(no message)");
    const int pushes = filterLogLines("settings updated");
    clickApply(window, card);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().rules().filterSettings().killSwitch; }, ceilingMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("settings updated") > pushes; }, ceilingMs))
        << filter_->errorText();
    auto refused = fetch(siteAddress);
    const auto fetched = finished(refused);
    EXPECT_NE(fetched.status, 0) << fetched.output;
    EXPECT_EQ(model().prompts().count(), 0);
}

}  // namespace
}  // namespace sentora
