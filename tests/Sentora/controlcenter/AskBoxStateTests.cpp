/*
 * Checks how the ask box moves between typed text, a plan to confirm and a result, and how its
 * status line follows the AI engine. Text goes from setText through send to the attached command
 * center, whose plan then waits for apply or cancel. The command center and the engine used here
 * answer within the call, so the tests read the outcome on the next line without running an event
 * loop.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "assistant/AIEngine.h"
#include "assistant/CommandCenter.h"
#include "controlcenter/AskBoxState.h"

namespace sentora {
namespace {

// Answers every order at once with a plan that names it; applying says it was done.
struct PlanningCommandCenter final : CommandCenter {
    void submit(const std::string& order) override {
        orders.push_back(order);
        Plan plan;
        plan.summary = "Block " + order;
        setPending(std::move(plan));
    }
    // Needs a waiting plan. The message is made first, because it reads the summary that clearing
    // the plan takes away.
    void apply() override {
        setMessage("Done: " + pending()->summary);
        setPending(std::nullopt);
    }
    std::vector<std::string> orders;
};

TEST(AskBoxState, ApplyEmptiesTheFieldAndCancelKeepsTheOrder) {
    PlanningCommandCenter commands;
    AskBoxState ask;
    ask.attach(commands);
    QSignalSpy shown(&ask, &AskBoxState::commandCenterChanged);

    ask.setText("teams ");
    ask.send();
    EXPECT_EQ(commands.orders, std::vector<std::string>{"teams "}) << "sent as typed";
    EXPECT_TRUE(ask.hasPlan());
    EXPECT_EQ(ask.planSummary(), "Block teams ");
    EXPECT_GE(shown.count(), 1);
    ask.cancel();
    EXPECT_FALSE(ask.hasPlan());
    EXPECT_EQ(ask.text(), "teams ");

    // Sends without typing again: cancel left the text in place, so the same order reaches the
    // command center a second time.
    ask.send();
    ask.apply();
    EXPECT_EQ(ask.text(), "");
    EXPECT_FALSE(ask.hasPlan());
    EXPECT_EQ(ask.message(), "Done: Block teams ");
}

TEST(AskBoxState, OnlyAnEmptyFieldCannotSend) {
    PlanningCommandCenter commands;
    AskBoxState ask;
    ask.attach(commands);
    QSignalSpy changes(&ask, &AskBoxState::textChanged);
    EXPECT_FALSE(ask.canSend());
    // The box checks for itself on sending, so an empty field gives no order even when canSend is
    // ignored.
    ask.send();
    EXPECT_TRUE(commands.orders.empty());
    // Blanks count as text here: three spaces may be sent, and are.
    ask.setText("   ");
    EXPECT_TRUE(ask.canSend());
    EXPECT_EQ(changes.count(), 1);
    ask.send();
    EXPECT_EQ(commands.orders.size(), 1u);
}

// An engine in the state a test gives it.
struct StateEngine final : AIEngine {
    void refreshStatus() override {}
    void pullModel() override {}
    void ask(std::string, std::string, std::function<void(std::optional<std::string>)> done) override {
        done(std::nullopt);
    }
    void show(State state) { setState(std::move(state)); }
};

TEST(AskBoxState, AChipFillsTheFieldAndSendsOnlyAWholeOrder) {
    PlanningCommandCenter commands;
    AskBoxState ask;
    ask.attach(commands);
    EXPECT_EQ(ask.chipTitles(),
              (QStringList{"Block an app\u2026", "Allow a company\u2026", "Coffee shop mode", "Paranoid mode"}));
    EXPECT_EQ(ask.chipSymbols(), (QStringList{"hand.raised", "checkmark.seal", "cup.and.saucer", "lock.shield"}));
    ask.setText("something typed");
    // True means the order is unfinished and waits for the user: "block " replaces the typed text
    // and nothing is sent. Chip 3 holds a whole order, sends it at once and gives false, as does
    // an index past the four chips.
    EXPECT_TRUE(ask.useChip(0));
    EXPECT_EQ(ask.text(), "block ");
    EXPECT_TRUE(commands.orders.empty());
    EXPECT_FALSE(ask.useChip(3));
    EXPECT_EQ(ask.text(), "go in paranoid mode");
    EXPECT_EQ(commands.orders, std::vector<std::string>{"go in paranoid mode"});
    EXPECT_FALSE(ask.useChip(9));
}

TEST(AskBoxState, TheStatusLineFollowsTheEngineAndTheGuideComesWithoutAModel) {
    using Status = AskBoxState::Status;
    using State = AIEngine::State;
    StateEngine engine;
    AskBoxState ask;
    QSignalSpy changed(&ask, &AskBoxState::aiStateChanged);
    ask.setAI(&engine);
    struct Case {
        State state;
        Status status;
        QString text;
        bool guide;
    };
    // Of these six states only ready hides the guide. The download fraction is shown as a rounded
    // percentage, 0.426 as 43%, and a failure's own words follow a fixed opening.
    const Case cases[] = {
        {State::ready(), Status::Ready, "AI ready \u00B7 runs only on this computer", false},
        {State::unsupported(), Status::Unsupported,
         "On this computer, the AI runs through Ollama. Follow the steps below.", true},
        {State::downloading(0.426), Status::Downloading, "Downloading Gemma 4 E2B\u2026 43%", true},
        {State::failed("the port belongs to someone else"), Status::Failed,
         "AI unavailable: the port belongs to someone else", true},
        {State::loading(), Status::Loading, "Loading the AI\u2026", true},
        {State::notInstalled(), Status::AddAI,
         "Understands simple orders. Add the on-device AI to understand anything.", true},
    };
    for (const auto& c : cases) {
        // Drops the signals of setAI and of earlier rounds, so the check below counts only this
        // state's own.
        changed.clear();
        engine.show(c.state);
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(ask.status(), c.status);
        EXPECT_EQ(ask.statusText(), c.text);
        EXPECT_EQ(ask.showsGuide(), c.guide);
    }
    EXPECT_EQ(ask.addAITitle(), "Add AI (1.5 GB, stays on this computer)");
}

}  // namespace
}  // namespace sentora
