/*
 * Checks the values that pass from a flow to a rule: FlowContext, Decision and PromptAnswer. A
 * context is built from separate fields or from a FlowEvent, and its setters must keep the
 * normalised host and the parsed address in step with the raw texts. Copies are compared after
 * their original has changed and been destroyed, which guards the ownership of those texts. The
 * last two tests cover how decisions compare and which parts of a prompt's answer and its event
 * reach the new rule.
 */
#include <gtest/gtest.h>

#include <memory>

#include "flow/Decision.h"
#include "flow/FlowContext.h"
#include "prompts/PromptAnswer.h"

namespace tolva {
namespace {

const AppIdentity curl{std::nullopt, std::nullopt, "/usr/bin/curl", true, false};

TEST(FlowContext, DerivedFieldsFollowTheirSources) {
    FlowContext context(curl, 7, "Mail.Example.org.", "::ffff:10.0.0.2", 443, NetProto::tcp, Direction::outbound,
                        "example.net", Date{1000});
    // The flow's own host wins over the resolved "example.net", and it is lower-cased and loses
    // its trailing dot.
    EXPECT_EQ(context.normalizedHost(), "mail.example.org");
    ASSERT_TRUE(context.address());
    EXPECT_EQ(context.address()->family(), IPAddress::Family::v4);
    EXPECT_EQ(context.address()->description(), "10.0.0.2");

    // With its first source cleared, the derived host must fall back to the resolved one instead
    // of keeping the old value.
    context.setRemoteHost(std::nullopt);
    EXPECT_EQ(context.normalizedHost(), "example.net");
    // Both trailing dots go, not just one.
    context.setResolvedHost("CDN.Example.net..");
    EXPECT_EQ(context.normalizedHost(), "cdn.example.net");
    context.setResolvedHost(std::nullopt);
    EXPECT_EQ(context.normalizedHost(), std::nullopt);

    // The raw text is kept even when it does not parse; the address becomes empty and must not
    // keep the earlier 10.0.0.2.
    context.setRemoteIP("not an address");
    EXPECT_EQ(context.remoteIP(), "not an address");
    EXPECT_EQ(context.address(), std::nullopt);
    context.setRemoteIP("2001:db8::1");
    EXPECT_EQ(context.address(), IPAddress::parse("2001:db8::1"));
}

TEST(FlowContext, CopiesKeepTheirTextsWhenTheOriginalChangesOrGoes) {
    auto original = std::make_unique<FlowContext>(curl, 7, "Mail.Example.org", "10.0.0.2", 443, NetProto::tcp,
                                                  Direction::outbound, std::nullopt, Date{1000});
    // Taken before the setters run. If the copy's derived fields pointed into the original's
    // texts, they would dangle after the reset below.
    FlowContext copy = *original;
    original->setRemoteHost("other.example");
    original->setRemoteIP("10.9.9.9");
    EXPECT_EQ(original->normalizedHost(), "other.example");
    original.reset();

    EXPECT_EQ(copy.app(), curl);
    EXPECT_EQ(copy.remoteHost(), "Mail.Example.org");
    EXPECT_EQ(copy.normalizedHost(), "mail.example.org");
    EXPECT_EQ(copy.remoteIP(), "10.0.0.2");
    EXPECT_EQ(copy.address(), IPAddress::parse("10.0.0.2"));
    // A move must also leave the derived host and the address text readable in the new object.
    const FlowContext moved = std::move(copy);
    EXPECT_EQ(moved.normalizedHost(), "mail.example.org");
    EXPECT_EQ(moved.remoteIP(), "10.0.0.2");
}

TEST(FlowContext, FromAnEventTakesItsFlowAndTimestamp) {
    const FlowEvent event{
        .id = UUID::random(),
        .kind = FlowEvent::Kind::opened,
        .timestamp = Date{1234.5},
        .app = curl,
        .pid = 99,
        .resolvedHost = "Example.COM",
        .remoteIP = "93.184.216.34",
        .remotePort = 8443,
        .proto = NetProto::udp,
        .direction = Direction::inbound,
    };
    // The event has no remoteHost, so the normalised host comes from resolvedHost while
    // remoteHost() stays empty.
    const FlowContext context(event);
    EXPECT_EQ(context.app(), curl);
    EXPECT_EQ(context.pid, 99);
    EXPECT_EQ(context.remoteHost(), std::nullopt);
    EXPECT_EQ(context.normalizedHost(), "example.com");
    EXPECT_EQ(context.address(), IPAddress::parse("93.184.216.34"));
    EXPECT_EQ(context.remotePort, 8443);
    EXPECT_EQ(context.proto, NetProto::udp);
    EXPECT_EQ(context.direction, Direction::inbound);
    EXPECT_EQ(context.date, Date{1234.5});
    // The event sets neither of these two, so they must have their defaults.
    EXPECT_FALSE(context.fromExternalDrive);
    EXPECT_EQ(context.agentID, std::nullopt);
}

TEST(Decision, EqualityComparesCaseAndRuleAndAccessorsMatchTheCase) {
    const auto id = UUID::random();
    EXPECT_EQ(Decision::allow(), Decision::allow());
    // The same action with and without a rule is a different decision, so code that compares
    // decisions also compares the rule behind them.
    EXPECT_NE(Decision::allow(), Decision::allow(id));
    EXPECT_NE(Decision::allow(id), Decision::deny(id));
    EXPECT_EQ(Decision::ask(), Decision::ask());

    EXPECT_EQ(Decision::allow(id).action(), Action::allow);
    EXPECT_EQ(Decision::deny().action(), Action::deny);
    EXPECT_EQ(Decision::ask().action(), std::nullopt);
    EXPECT_EQ(Decision::deny(id).ruleID(), id);
    EXPECT_EQ(Decision::allow().ruleID(), std::nullopt);
    EXPECT_EQ(Decision::ask().ruleID(), std::nullopt);
}

TEST(PromptAnswer, BecomesARuleForTheAppDirectionAndScope) {
    const FlowEvent event{
        .id = UUID::random(),
        .app = curl,
        .pid = 77,
        .remoteHost = "api.example.com",
        .remoteIP = "93.184.216.34",
        .remotePort = 443,
        .proto = NetProto::tcp,
        .direction = Direction::inbound,
    };
    // The scope comes from the answer, not the event: the flow went to api.example.com, but the
    // rule covers the domain example.com.
    const PromptAnswer answer{Action::allow, Lifetime::untilAppQuits(77), RemoteMatcher::domain("example.com")};
    const Rule rule = answer.rule(event, Date{5000});
    EXPECT_EQ(rule.app, curl);
    EXPECT_EQ(rule.direction, Direction::inbound);
    EXPECT_EQ(rule.remote, RemoteMatcher::domain("example.com"));
    // The flow's port 443 and TCP do not narrow the rule, which applies to every port and
    // protocol.
    EXPECT_EQ(rule.port, std::nullopt);
    EXPECT_EQ(rule.proto, NetProto::any);
    EXPECT_EQ(rule.action, Action::allow);
    EXPECT_EQ(rule.lifetime, Lifetime::untilAppQuits(77));
    EXPECT_TRUE(rule.enabled);
    EXPECT_EQ(rule.createdAt, Date{5000});
    EXPECT_FALSE(rule.note || rule.profile || rule.group || rule.schedule || rule.quickFlag);
    EXPECT_NE(answer.rule(event, Date{5000}).id, rule.id);  // every rule gets a new identity
}

}  // namespace
}  // namespace tolva
