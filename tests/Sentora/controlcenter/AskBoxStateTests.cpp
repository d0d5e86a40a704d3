#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "assistant/CommandCenter.h"
#include "assistant/IdleCommandCenter.h"
#include "controlcenter/AskBoxState.h"

namespace sentora {
namespace {

// Answers every order at once with a plan that names it; applying says it was done.
struct PlanningCommandCenter final : CommandCenter {
    void submit(const std::string& order) override {
        orders.push_back(order);
        setPending(Plan{"Block " + order});
    }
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
    ask.send();
    EXPECT_TRUE(commands.orders.empty());
    ask.setText("   ");
    EXPECT_TRUE(ask.canSend());
    EXPECT_EQ(changes.count(), 1);
    ask.send();
    EXPECT_EQ(commands.orders.size(), 1u);
}

// Before the assistant is built an order gets an answer that says so, not silence.
TEST(AskBoxState, AnOrderTheAssistantCannotTakeYetIsAnsweredSo) {
    IdleCommandCenter commands;
    AskBoxState ask;
    ask.attach(commands);
    ask.setText("   ");
    ask.send();
    EXPECT_EQ(ask.message(), "") << "blanks are no order";
    ask.setText("block Teams for an hour");
    ask.send();
    EXPECT_EQ(ask.message(), "Vigila can't take orders in this version of Sentora yet.");
    EXPECT_FALSE(ask.hasPlan());
    EXPECT_EQ(ask.text(), "block Teams for an hour") << "the order stays to be copied";
}

}  // namespace
}  // namespace sentora
