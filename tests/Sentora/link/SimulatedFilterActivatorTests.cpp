/*
 * Starts the filter program through an activator and follows it to both ends: a link client
 * connects to the running filter and loses it again once the activator is destroyed, and a path
 * with no program behind it ends in a failure that carries its reason. The states told through
 * onChange are collected in order and compared by kind. State changes and the socket are awaited
 * in real time, while the client's retries and GUI callbacks are run by hand.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QTest>

#include "LinkAddress.h"
#include "link/LinkExtensionClient.h"
#include "link/SimulatedFilterActivator.h"
#include "link/TolvaIDs.h"
#include "scheduling/ManualGuiQueue.h"
#include "scheduling/ManualScheduler.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace sentora {
namespace {

using Kind = SystemExtensionActivator::State::Kind;
constexpr int ceilingMs = 60'000;

std::vector<Kind> kindsOf(const std::vector<SystemExtensionActivator::State>& states) {
    std::vector<Kind> kinds;
    for (const auto& state : states) kinds.push_back(state.kind);
    return kinds;
}

TEST(SimulatedFilterActivator, StartsTheFilterThatTheLinkThenFindsAndEndsItWhenItGoes) {
    tolva::testing::TemporaryFolder folder;
    const auto self = std::filesystem::read_symlink("/proc/self/exe");
    auto activator = std::make_unique<SimulatedFilterActivator>(SimulatedFilterActivator::Configuration{
        .filterProgram = TOLVA_FILTER_PROGRAM,
        .application = self,
        .environment = {"TOLVA_GROUP_DIR=" + folder.path().string(), "TOLVA_LINK_DIR=" + folder.path().string()}});
    std::vector<SystemExtensionActivator::State> states;
    activator->onChange = [&](const auto& state) { states.push_back(state); };
    activator->activate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 2; }, ceilingMs));
    EXPECT_EQ(kindsOf(states), (std::vector{Kind::activating, Kind::activated}));
    activator->refreshStatus();  // still running: nothing new
    EXPECT_EQ(states.size(), 2u);

    ManualScheduler clock;
    auto gui = std::make_shared<ManualGuiQueue>();
    LinkExtensionClient client(
        {.socketPath = *tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService(), folder.path()),
         .filter = tolva::platform::PeerRequirement(TOLVA_FILTER_PROGRAM, getuid())},
        clock, gui);
    client.connect();
    // The filter takes a moment to listen: each failed attempt is followed by the next.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            gui->runPending();
            // Retries run on the manual clock, so without this step an attempt made before the
            // filter listens would be the last. Time moves on only while no connection is open,
            // which leaves a pending one to finish.
            if (!client.state().connected && !client.hasConnection()) clock.advance(3);
            return client.state().connected;
        },
        ceilingMs));

    // Nothing else in the test ends the filter, so the lost link shows that it goes down with its
    // activator.
    activator.reset();
    EXPECT_TRUE(gui->runUntil([&] { return !client.state().connected; }));
}

TEST(SimulatedFilterActivator, AFilterThatCannotStartFailsWithWhy) {
    SimulatedFilterActivator activator({.filterProgram = "/nonexistent/tolva-filter", .application = "/usr/bin/true"});
    std::vector<SystemExtensionActivator::State> states;
    activator.onChange = [&](const auto& state) { states.push_back(state); };
    activator.activate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 2; }, ceilingMs));
    EXPECT_EQ(kindsOf(states), (std::vector{Kind::activating, Kind::failed}));
    // Just a part of the text is matched, so the rest of the reason may vary.
    EXPECT_NE(states.back().failure.find("The Sentora filter could not start"), std::string::npos)
        << states.back().failure;
}

}  // namespace
}  // namespace sentora
