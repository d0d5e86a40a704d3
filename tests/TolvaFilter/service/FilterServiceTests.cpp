/*
 * Tests the service that turns an application's calls into calls on the provider's delegate.
 * Pushes arrive as encoded bytes: those that decode reach the delegate in order, and the others
 * are logged and dropped. Requests are answered through a reply callback. The service is called
 * directly here, without a connection, on a server that is made but not started. Resetting the
 * server pointer shows what each call does once the provider is gone.
 */
#include <gtest/gtest.h>

#include "foundation/VirtualSerialQueue.h"
#include "service/FilterService.h"
#include "service/ServiceTestSupport.h"
#include "support/LogCapture.h"

namespace tolva {
namespace {

using testing::RecordingDelegate;

// A fresh random id per call keeps two rules in one push distinct although the rest is equal.
Rule allowRule() {
    Rule rule;
    rule.id = UUID::random();
    rule.remote = RemoteMatcher::host("example.com");
    rule.action = Action::allow;
    rule.lifetime = Lifetime::forever();
    return rule;
}

struct ServiceFixture : ::testing::Test {
    testing::TemporaryFolder folder;
    VirtualSerialQueue queue;
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // Built from the three members above, so it has to be declared after them, and before the
    // service that takes it. Tests reset this pointer to make the server go away, which works as
    // long as the service does not keep it alive.
    std::shared_ptr<ExtensionXPCServer> server =
        ExtensionXPCServer::make(delegate, queue, testing::serverConfiguration(folder));
    FilterService service{server, {}};
};

TEST_F(ServiceFixture, HandsDecodedPushesToTheProviderAndDropsUndecodableOnes) {
    const auto rules = JSON::encode(std::vector{allowRule(), allowRule()});
    auto brokenRules = JSON::encode(std::vector{allowRule()});
    // Drops the closing bracket of the array, so the text is no longer JSON. The push further down
    // is the other case: valid JSON that does not describe a rule.
    brokenRules.pop_back();
    FilterSettings killSwitch;
    killSwitch.killSwitch = true;
    ShieldSet::Lists lists;
    // One list in the set, which the delegate notes as "shields 1".
    lists[Shield::gambling] = DomainHashSet::fromNames(std::vector<std::string>{"casino.example"});
    const ShieldSet shields(std::move(lists), {});

    testing::LogCapture log;
    service.rulesDidChange(rules);
    service.rulesDidChange(brokenRules);
    service.rulesDidChange(testing::bytes(R"([{"id": "not a rule"}])"));
    service.settingsDidChange(JSON::encode(killSwitch));
    service.settingsDidChange(std::vector<std::uint8_t>{'{'});
    service.setDefaultAction(false);
    service.shieldsDidChange(shields.encode());
    // No bytes at all is a valid push that clears the lists: it is noted as "shields 0" and not
    // refused.
    service.shieldsDidChange({});  // the empty set
    service.shieldsDidChange({'F', 'S', 'H', '0'});

    // Nine pushes leave five notes: two of rules, one of settings and one of shields are refused,
    // and the notes keep the order of the rest.
    EXPECT_EQ(delegate->calls(), (std::vector<std::string>{"rules 2", "settings killSwitch on", "default deny",
                                                           "shields 1", "shields 0"}));
    // The application is not told; whoever looks after the filter is.
    EXPECT_EQ(log.matching("refused the application's rules: ").size(), 2u);
    EXPECT_EQ(log.matching("refused the application's settings: ").size(), 1u);
    EXPECT_EQ(log.matching("refused the application's shields: ").size(), 1u);
}

TEST_F(ServiceFixture, SnapshotsTheOpenFlowsAsAJSONArray) {
    std::vector<std::uint8_t> reply;
    service.snapshotWithReply([&](std::vector<std::uint8_t> bytes) { reply = std::move(bytes); });
    // Even without open flows the reply is a JSON array, so a reader can decode it the same way.
    EXPECT_EQ(JSON::textOf(reply), "[]");

    FlowEvent open;
    open.id = UUID::random();
    open.remoteIP = "192.0.2.4";
    delegate->flows = {open};
    service.snapshotWithReply([&](std::vector<std::uint8_t> bytes) { reply = std::move(bytes); });
    const auto flows = JSON::decode<std::vector<FlowEvent>>(reply);
    ASSERT_TRUE(flows);
    ASSERT_EQ(flows->size(), 1u);
    EXPECT_EQ(flows->front().id, open.id);
}

// What the filter cannot see, as its provider says, and no status at all once it is gone: a
// status of no gaps would claim that every flow's program is named.
TEST_F(ServiceFixture, TellsTheStatusWhileTheProviderRuns) {
    std::optional<std::string> reply;
    service.statusWithReply([&](std::vector<std::uint8_t> bytes) { reply = JSON::textOf(bytes); });
    EXPECT_EQ(reply, R"({"attributionGaps":["noProcessEvents"]})");
    // Clears the first answer, so an empty value at the end proves that the callback was not run:
    // a call with no bytes would still have set a string.
    reply.reset();
    server.reset();
    service.statusWithReply([&](std::vector<std::uint8_t> bytes) { reply = JSON::textOf(bytes); });
    EXPECT_EQ(reply, std::nullopt);
}

TEST_F(ServiceFixture, WithTheServerGoneRefusesRegistrationRepliesEmptyAndDropsPushes) {
    server.reset();
    // Starts empty, so equality with false shows both that a reply came and that it was a refusal.
    std::optional<bool> registered;
    service.registerWithReply([&](bool healthy) { registered = healthy; });
    EXPECT_EQ(registered, false);
    std::vector<std::uint8_t> reply;
    service.snapshotWithReply([&](std::vector<std::uint8_t> bytes) { reply = std::move(bytes); });
    EXPECT_EQ(JSON::textOf(reply), "[]");
    service.rulesDidChange(JSON::encode(std::vector{allowRule()}));
    service.setDefaultAction(true);
    // The fixture still holds the delegate, so the pushes are dropped because the server is gone
    // and not for want of a receiver.
    EXPECT_TRUE(delegate->calls().empty());
}

}  // namespace
}  // namespace tolva
