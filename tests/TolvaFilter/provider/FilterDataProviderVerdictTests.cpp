/*
 * Drives the provider through a simulated flow source: each test puts rules and settings in force,
 * opens flows, and compares the verdict it gets back with the events recorded under the flow's
 * identifier. Rules must be applied before the flow they judge is opened, and data, reports and
 * completions refer to a flow by the identifier it was opened with. Names learned from one flow
 * stay with the provider for the rest of the test, which is why many tests open a first flow to
 * teach and a second to observe. Table cases run one after another on that same provider.
 */
#include <gtest/gtest.h>

#include "provider/VerdictTestSupport.h"
#include "support/InertFlow.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using testing::VerdictFixture;

// Builds the verdict expected of a flow that was allowed by decision, whether it is a plain allow
// or one that reads data. It works on a copy, so the caller's verdict keeps its own reporting
// fields. Drops, pauses and flows passed before the rules are compared without it.
NewFlowVerdict reported(NewFlowVerdict verdict) {
    verdict.shouldReport = true;
    verdict.statisticsReportFrequency = NewFlowVerdict::ReportFrequency::medium;
    return verdict;
}

// Flows that pass before any rule is read: no event, no tracking, not even with a rule that
// denies everything.
TEST_F(VerdictFixture, SomeFlowsPassWithoutADecisionOrAnEvent) {
    apply({testing::everything(Action::deny)});

    auto notSocket = flow("192.0.2.1", 443);
    notSocket.isSocketFlow = false;
    auto noEndpoint = flow("192.0.2.1", 443);
    noEndpoint.remoteEndpoint.reset();
    const std::pair<std::string, FlowDescription> cases[] = {
        {"not a socket flow", notSocket},
        {"no endpoint", noEndpoint},
        {"IPv4 loopback", flow("127.0.0.53", 53)},
        {"IPv6 loopback", flow("0:0:0:0:0:0:0:1", 443)},
    };
    for (const auto& [name, description] : cases) {
        SCOPED_TRACE(name);
        // A plain allow without reporting: nobody follows this flow afterwards, which the empty
        // event list and the closed state below confirm.
        EXPECT_EQ(source.open(description), NewFlowVerdict::allow());
        EXPECT_TRUE(eventsOf(description.identifier).empty());
        EXPECT_FALSE(isOpen(description.identifier));
    }
}

// Working out a program seen for the first time reads and checks its file: its flow waits for
// that, and the flows of programs already known are decided meanwhile.
TEST_F(VerdictFixture, AProgramBeingWorkedOutHoldsUpOnlyItsOwnFlow) {
    apply({testing::everything(Action::deny)});
    // This has to be set before the flow opens, because the identity look-up happens on opening.
    identities->unknownYet.insert(testing::otherPid);
    const auto waiting = flow("192.0.2.1", 443, testing::otherPid);
    EXPECT_EQ(source.open(waiting), NewFlowVerdict::pause());
    const auto known = flow("192.0.2.2", 443, testing::curlPid);
    EXPECT_EQ(source.open(known), NewFlowVerdict::drop());
    EXPECT_EQ(eventsOf(known.identifier).size(), 1u);
    // Checked after the other flow was decided: its drop must not have released the waiting one.
    EXPECT_FALSE(source.resumedVerdict(waiting.identifier));

    // Opening the gate lets the look-up finish. The resumption may come a little later, so the
    // test polls for it instead of reading the verdict at once.
    identities->resolved.open();
    EXPECT_TRUE(testing::eventually([&] { return source.resumedVerdict(waiting.identifier).has_value(); }));
    EXPECT_EQ(source.resumedVerdict(waiting.identifier), NewFlowVerdict::drop());
    // One event in all: the pause left none, and the drop that ended it left one naming the
    // program that was worked out.
    const auto events = eventsOf(waiting.identifier);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].app, testing::program("/usr/bin/wget"));
}

// Where a program lies is asked only in the security modes that refuse programs started from an
// external drive: the others decide every flow without that look-up.
TEST_F(VerdictFixture, OnlyTheModesThatRefuseExternalDrivesAskWhereTheProgramLies) {
    // This is the path of the program behind resolverPid, so the flow opened in the loop belongs
    // to a program on an external drive at both levels. Only the level can change the outcome.
    identities->externalPaths.insert("/usr/lib/systemd/systemd-resolved");
    struct Case {
        SecurityLevel level;
        bool refused;
        int questions;
    };
    const Case cases[] = {
        {SecurityLevel::home, false, 0},
        {SecurityLevel::paranoid, true, 1},
    };
    for (const auto& [level, refused, questions] : cases) {
        SCOPED_TRACE(static_cast<int>(level));
        apply({testing::everything(Action::allow)},
              testing::settingsWith([level](FilterSettings& s) { s.securityLevel = level; }));
        // Reset after the settings are applied, so that the count covers the opening of this one
        // flow and nothing from the case before.
        identities->driveQuestions = 0;
        const auto description = flow("192.0.2.1", 443, testing::resolverPid);
        // Only the kind is compared, since a flow that is not refused may come back as a plain
        // allow or as a request for data.
        EXPECT_EQ(source.open(description).kind == NewFlowVerdict::Kind::drop, refused);
        EXPECT_EQ(identities->driveQuestions, questions);
        if (refused) {
            const auto events = eventsOf(description.identifier);
            ASSERT_EQ(events.size(), 1u);
            // The event names the policy's own rule, not the user's: the refusal wins although a
            // rule allowing everything is in force.
            EXPECT_EQ(events[0].matchedRuleID, SecurityPolicy::ruleID(SecurityPolicy::Reason::externalDrive));
        }
    }
}

TEST_F(VerdictFixture, EachDecisionBecomesItsVerdictAndEvents) {
    // Both rules are made once, outside the table, so that a case can expect the very id of the
    // rule it puts in force.
    const auto denyRule = testing::everything(Action::deny);
    const auto allowRule = testing::everything(Action::allow);
    struct Case {
        std::string name;
        std::vector<Rule> rules;
        FilterSettings settings;
        NewFlowVerdict verdict;
        FlowEvent::Kind kind;
        std::optional<Action> action;
        std::optional<UUID> ruleID;
    };
    const NewFlowVerdict allowed = reported(NewFlowVerdict::allow());
    const auto off = [](FilterSettings& s) { s.promptsEnabled = false; };
    // Empty settings mean the defaults, under which the rules are enforced and an undecided flow
    // is allowed. With enforcement off the deny rule is still in force, yet the flow is opened and
    // the event names no rule, just as when the default decides.
    const Case cases[] = {
        {"allowed by a rule", {allowRule}, {}, allowed, FlowEvent::Kind::opened, Action::allow, allowRule.id},
        {"denied by a rule",
         {denyRule},
         {},
         NewFlowVerdict::drop(),
         FlowEvent::Kind::blocked,
         Action::deny,
         denyRule.id},
        {"enforcement off",
         {denyRule},
         testing::settingsWith([](FilterSettings& s) { s.enforcing = false; }),
         allowed,
         FlowEvent::Kind::opened,
         Action::allow,
         std::nullopt},
        {"ask, prompts off, default allow",
         {},
         testing::settingsWith(off),
         allowed,
         FlowEvent::Kind::opened,
         Action::allow,
         std::nullopt},
        {"ask, prompts off, default deny",
         {},
         testing::settingsWith([&](FilterSettings& s) {
             // Prompts stay off as in the case before, so the default is all that turns the allow
             // into a drop.
             off(s);
             s.defaultAllow = false;
         }),
         NewFlowVerdict::drop(),
         FlowEvent::Kind::blocked,
         Action::deny,
         std::nullopt},
        {"ask, no application to ask, default deny",
         {},
         testing::settingsWith([](FilterSettings& s) { s.defaultAllow = false; }),
         NewFlowVerdict::drop(),
         FlowEvent::Kind::blocked,
         Action::deny,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        apply(c.rules, c.settings);
        // Port 8443 keeps inspection out of the comparison: under default settings an allowed flow
        // to port 80 asks for its first bytes, and would not equal the plain allow in the table.
        const auto description = flow("192.0.2.1", 8443, testing::curlPid, "files.example");
        EXPECT_EQ(source.open(description), c.verdict);
        const auto events = eventsOf(description.identifier);
        // Asserted, not just expected, because the checks below index the first event.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, c.kind);
        EXPECT_EQ(events[0].verdict, c.action);
        EXPECT_EQ(events[0].matchedRuleID, c.ruleID);
        EXPECT_EQ(events[0].app.path, "/usr/bin/curl");
        EXPECT_EQ(events[0].pid, testing::curlPid);
        EXPECT_EQ(events[0].remoteHost, "files.example");
        // Only an allowed flow stays on the provider's books; a blocked one is finished with its
        // single event.
        EXPECT_EQ(isOpen(description.identifier), c.action == Action::allow);
    }
}

TEST_F(VerdictFixture, TheAllowVerdictAsksForTheBytesItsInspectionReads) {
    const InspectionSettings all{true, true, true}, none{false, false, false};
    struct Case {
        std::uint16_t port;
        int protocol;
        InspectionSettings switches;
        NewFlowVerdict verdict;
    };
    // The arguments are inbound on or off, the inbound peek, then the same for outbound. Answers
    // to name look-ups are read even with every switch off, so port 53 keeps its 4096 inbound
    // bytes and loses only the 8192 outbound ones. Port 22 has nothing to inspect, so the switches
    // make no difference to it.
    const Case cases[] = {
        {443, 6, all, NewFlowVerdict::filterData(false, 0, true, 8192)},
        {53, 17, all, NewFlowVerdict::filterData(true, 4096, true, 8192)},
        {53, 17, none, NewFlowVerdict::filterData(true, 4096, false, 0)},
        {443, 6, none, NewFlowVerdict::allow()},
        {22, 6, all, NewFlowVerdict::allow()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        apply({testing::everything(Action::allow)},
              testing::settingsWith([&](FilterSettings& s) { s.inspection = c.switches; }));
        EXPECT_EQ(source.open(flow("192.0.2.1", c.port, testing::curlPid, std::nullopt, c.protocol)),
                  reported(c.verdict));
    }
}

TEST_F(VerdictFixture, NamesTheFlowsCarryNameLaterFlowsToTheirAddress) {
    apply({testing::everything(Action::allow)});
    // The capitals and the final dot must be gone when the name is used: the first case below
    // expects files.example.
    source.open(flow("192.0.2.30", 443, testing::curlPid, "Files.Example."));
    source.open(flow("192.0.2.31", 443, testing::curlPid, "printer.local"));
    struct Case {
        std::string address;
        std::uint16_t port;
        std::optional<std::string> resolved;
    };
    // The first case uses port 8080 although the name was learned on 443: a name belongs to the
    // address, not to the port. Ports 53 and 853 go to that same address and still get no name.
    const Case cases[] = {
        {"192.0.2.30", 8080, "files.example"},
        {"192.0.2.31", 443, std::nullopt},  // multicast names are not kept
        {"192.0.2.30", 53, std::nullopt},   // name look-ups keep no name
        {"192.0.2.30", 853, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address + ":" + std::to_string(c.port));
        const auto later = flow(c.address, c.port);
        source.open(later);
        const auto events = eventsOf(later.identifier);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].resolvedHost, c.resolved);
    }
    // Moves the queue's clock instead of sleeping. After 601 seconds the name learned from the
    // first flow has lapsed, so the same address is nameless again.
    queue.advance(601);
    const auto expired = flow("192.0.2.30", 443);
    source.open(expired);
    EXPECT_EQ(eventsOf(expired.identifier).at(0).resolvedHost, std::nullopt);
}

// A program that asks a DNS server of its own for a name the user allows, and is told its own
// address, must not lend that name to other programs' flows to the address.
TEST_F(VerdictFixture, AProgramsOwnDNSAnswersNameOnlyItsOwnFlows) {
    auto allowHost = testing::ruleFor("host.example.test", Action::allow);
    // With prompts off and the default set to deny, a flow is allowed only if the name rule
    // matches it. A drop below therefore means that the name was not applied.
    apply({allowHost}, testing::settingsWith([](FilterSettings& s) {
              s.promptsEnabled = false;
              s.defaultAllow = false;
          }));
    const auto answer = testing::fixtureBytes("dns/a-record.bin");  // host.example.test → 192.0.2.10

    const auto query = flow("203.0.113.53", 53, testing::otherPid, std::nullopt, 17);
    source.open(query);
    source.inboundData(query.identifier, 0, answer);

    const auto victim = flow("192.0.2.10", 443, testing::curlPid);
    EXPECT_EQ(source.open(victim), NewFlowVerdict::drop());
    EXPECT_EQ(eventsOf(victim.identifier).at(0).resolvedHost, std::nullopt);

    const auto own = flow("192.0.2.10", 443, testing::otherPid);
    // Anything but a drop will do: an allowed flow to port 443 can be a request for its first
    // bytes instead of a plain allow.
    EXPECT_NE(source.open(own), NewFlowVerdict::drop());
    EXPECT_EQ(eventsOf(own.identifier).at(0).resolvedHost, "host.example.test");

    // A name a flow carries is the same kind of claim.
    source.open(flow("192.0.2.99", 443, testing::otherPid, "host.example.test"));
    const auto borrowed = flow("192.0.2.99", 443, testing::curlPid);
    EXPECT_EQ(source.open(borrowed), NewFlowVerdict::drop());

    // The system's resolver answers for everyone.
    const auto upstream = flow("198.51.100.1", 53, testing::resolverPid, std::nullopt, 17);
    // The same bytes as before, now received by the resolver's process: who received the answer is
    // the only thing that changed.
    source.open(upstream);
    source.inboundData(upstream.identifier, 0, answer);
    // The same program, address and port as the flow that was dropped above, now allowed by the
    // name rule.
    const auto served = flow("192.0.2.10", 443, testing::curlPid);
    EXPECT_NE(source.open(served), NewFlowVerdict::drop());
    EXPECT_EQ(eventsOf(served.identifier).at(0).matchedRuleID, allowHost.id);
}

TEST_F(VerdictFixture, DNSAnswersAreReadFromDatagramsAndStreams) {
    apply({testing::everything(Action::allow)});
    struct Case {
        std::string name;
        int protocol;
        std::string fixture;
        std::uint64_t offset;
        std::string address;
        std::string learned;
    };
    // DNS over TCP puts a two-byte length before each message, so a stream cannot be parsed like a
    // datagram. Each case has an address of its own, so a name left by the first cannot satisfy
    // the second.
    const Case cases[] = {
        {"UDP answer", 17, "dns/a-record.bin", 0, "192.0.2.10", "host.example.test"},
        {"TCP stream", 6, "dns/tcp-stream.bin", 0, "192.0.2.20", "www.example.test"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dns = flow("198.51.100.1", 53, testing::resolverPid, std::nullopt, c.protocol);
        source.open(dns);
        const auto bytes = testing::fixtureBytes(c.fixture);
        // All bytes are passed on and the next 4096 are asked for, so later answers on the same
        // flow are read too.
        EXPECT_EQ(source.inboundData(dns.identifier, c.offset, bytes), DataVerdict::passAndPeek(bytes.size(), 4096));
        const auto later = flow(c.address, 443);
        source.open(later);
        EXPECT_EQ(eventsOf(later.identifier).at(0).resolvedHost, c.learned);
    }
}

TEST_F(VerdictFixture, NamesTheSystemResolverReportsServeEveryProgram) {
    apply({testing::everything(Action::allow)});
    // The names go straight to the provider and no DNS flow is opened, so the name seen below can
    // come from this call only.
    provider->learnSystemNames({{"192.0.2.30", "private.example.test", 300}});
    const auto later = flow("192.0.2.30", 443, testing::curlPid);
    source.open(later);
    EXPECT_EQ(eventsOf(later.identifier).at(0).resolvedHost, "private.example.test");
}

TEST_F(VerdictFixture, AnOffsetPastTheLimitIsNotRead) {
    apply({testing::everything(Action::allow)});
    const auto dns = flow("198.51.100.1", 53, testing::resolverPid, std::nullopt, 17);
    source.open(dns);
    const auto bytes = testing::fixtureBytes("dns/a-record.bin");
    // The limit is exclusive: data starting at 1,048,576, which is 1 MiB, is let through unread,
    // and the address in it stays nameless.
    EXPECT_EQ(source.inboundData(dns.identifier, 1'048'576, bytes), DataVerdict::allow());
    const auto later = flow("192.0.2.10", 443);
    source.open(later);
    EXPECT_EQ(eventsOf(later.identifier).at(0).resolvedHost, std::nullopt);
    // One byte below the limit the data is read in full, although it runs past the limit: the
    // starting offset decides. The allow before did not end reading for the flow either.
    EXPECT_EQ(source.inboundData(dns.identifier, 1'048'575, bytes), DataVerdict::passAndPeek(bytes.size(), 4096));
    const auto after = flow("192.0.2.10", 443);
    source.open(after);
    EXPECT_EQ(eventsOf(after.identifier).at(0).resolvedHost, "host.example.test");
}

TEST_F(VerdictFixture, AClientHelloNamingAThreatDropsTheFlowOnlyWhenEnforcing) {
    const auto hello = testing::fixtureBytes("tls/curl-https.bin");  // server name www.example.test
    for (const bool enforcing : {true, false}) {
        SCOPED_TRACE(enforcing);
        // The listed domain is the parent of the server name in the hello, so the match has to
        // cover subdomains. The rule allows everything, which leaves the hello as the only ground
        // for a drop.
        apply({testing::everything(Action::allow)}, testing::settingsWith([&](FilterSettings& s) {
                  s.enforcing = enforcing;
                  s.threatDomains = {"example.test"};
              }));
        const auto tls = flow("192.0.2.40", 443);
        source.open(tls);
        const auto verdict = source.outboundData(tls.identifier, 0, hello);
        // Without enforcement the match is recorded but the flow goes on, with an event of kind
        // inspected in place of blocked.
        EXPECT_EQ(verdict, enforcing ? DataVerdict::drop() : DataVerdict::allow());
        const auto events = eventsOf(tls.identifier);
        // The first event comes from opening the flow, the second from reading the hello.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].kind, enforcing ? FlowEvent::Kind::blocked : FlowEvent::Kind::inspected);
        EXPECT_TRUE(events[1].inspection);
        // Inspection is over for the flow: later bytes pass unread.
        EXPECT_EQ(source.outboundData(tls.identifier, hello.size(), hello), DataVerdict::allow());
    }
}

TEST_F(VerdictFixture, AHelloLongerThanAPeekIsWaitedForWithAWiderPeek) {
    const auto hello = testing::fixtureBytes("tls/openssl-long-alpn.bin");  // server name big.example.com
    apply({testing::everything(Action::allow)},
          testing::settingsWith([](FilterSettings& s) { s.threatDomains = {"example.com"}; }));
    const auto tls = flow("192.0.2.41", 443);
    source.open(tls);
    // The fixture has to be longer than 8192 bytes, or this range would run past its end and the
    // hello would not be cut off.
    const std::vector<std::uint8_t> firstPeek(hello.begin(), hello.begin() + 8192);
    // No byte is passed while the hello is incomplete, and the next peek doubles to 16,384.
    EXPECT_EQ(source.outboundData(tls.identifier, 0, firstPeek), DataVerdict::passAndPeek(0, 2 * 8192));
    // The offset is 0 again because nothing was passed the first time: the wider peek starts over
    // from the beginning and now holds the whole hello.
    EXPECT_EQ(source.outboundData(tls.identifier, 0, hello), DataVerdict::drop());
}

TEST_F(VerdictFixture, PlainHTTPIsFollowedUpToItsInspectionLimit) {
    apply({testing::everything(Action::allow)});
    const auto http = flow("192.0.2.50", 80);
    EXPECT_EQ(source.open(http), reported(NewFlowVerdict::filterData(false, 0, true, 8192)));
    const auto request = testing::bytes("GET / HTTP/1.1\r\nHost: plain.example\r\n\r\n");
    // Unlike a TLS hello, a complete request does not end inspection, since a connection can carry
    // more than one: its bytes pass and the next peek is asked for.
    EXPECT_EQ(source.outboundData(http.identifier, 0, request), DataVerdict::passAndPeek(request.size(), 8192));
    const auto chunk = testing::bytes("more body bytes");
    // As with DNS, the starting offset decides. This chunk of 15 bytes starts at 262,143, one
    // below the limit of 256 KiB, and is read although it ends beyond it. From 262,144 on, the
    // flow passes unread.
    EXPECT_EQ(source.outboundData(http.identifier, 262'143, chunk), DataVerdict::passAndPeek(chunk.size(), 8192));
    EXPECT_EQ(source.outboundData(http.identifier, 262'144, chunk), DataVerdict::allow());
    EXPECT_EQ(source.outboundData(http.identifier, 262'145, chunk), DataVerdict::allow());
    // The end of either direction is answered with an allow, even after inspection has stopped.
    EXPECT_EQ(source.inboundComplete(http.identifier), DataVerdict::allow());
    EXPECT_EQ(source.outboundComplete(http.identifier), DataVerdict::allow());
}

TEST_F(VerdictFixture, ReportsStreamCountsThatNeverFallAndCloseTheFlow) {
    apply({testing::everything(Action::allow)});
    const auto tcp = flow("192.0.2.60", 22);
    source.open(tcp);
    source.report(tcp.identifier, FlowReport::Event::statistics, 900, 120);
    // Each direction keeps its own highest count: 800 after 900 stays at 900, while 300 replaces
    // 120, so the event reads 900 and 300.
    source.report(tcp.identifier, FlowReport::Event::statistics, 800, 300);  // lower inbound count
    // Neither of these two reports makes an event or touches the counts. Had their 5000 been kept,
    // the closing event could not show 1000 and 400.
    source.report(tcp.identifier, FlowReport::Event::newFlow, 5000, 5000);
    source.report(tcp.identifier, FlowReport::Event::dataDecision, 5000, 5000);
    EXPECT_TRUE(isOpen(tcp.identifier));
    source.report(tcp.identifier, FlowReport::Event::flowClosed, 1000, 400);
    EXPECT_FALSE(isOpen(tcp.identifier));
    source.report(tcp.identifier, FlowReport::Event::statistics, 2000, 900);  // gone: nothing

    std::vector<std::tuple<FlowEvent::Kind, std::uint64_t, std::uint64_t>> seen;
    for (const auto& event : eventsOf(tcp.identifier)) seen.emplace_back(event.kind, event.bytesIn, event.bytesOut);
    using K = FlowEvent::Kind;
    EXPECT_EQ(seen,
              (decltype(seen){{K::opened, 0, 0}, {K::stats, 900, 120}, {K::stats, 900, 300}, {K::closed, 1000, 400}}));

    const auto denied = flow("192.0.2.61", 22);
    // The new rules must be in force before the flow opens; making its description earlier has no
    // effect.
    apply({testing::everything(Action::deny)});
    source.open(denied);
    source.report(denied.identifier, FlowReport::Event::statistics, 10, 10);
    // Only the blocked event is there: a denied flow was never open, so its statistics are
    // ignored.
    EXPECT_EQ(eventsOf(denied.identifier).size(), 1u);
}

}  // namespace
}  // namespace tolva

namespace tolva {
namespace {

// A verdict holds for every flow of the program to the destination only when nothing else
// decided it: no name the kernel cannot see at the call, no time, process or kill switch, no
// first bytes to read, no prompt or default left to its moment, a program known for sure and
// not the application's.
TEST_F(VerdictFixture, AVerdictIsReusableOnlyWhenTheProgramAndDestinationAloneDecideIt) {
    // With the protocol set to any, one rule covers the TCP, UDP and UDP-Lite cases alike.
    const auto anywhere = [](Action action) {
        auto rule = testing::everything(action);
        rule.proto = NetProto::any;
        return rule;
    };
    // This rule names another host and does not decide the flow, which the allow rule does. Its
    // presence among the rules is enough to keep the verdict from being reused; the same goes for
    // the rule tied to another process below.
    const auto scheduled = [&] {
        auto rule = testing::ruleFor("elsewhere.example", Action::allow);
        rule.schedule = RuleSchedule::night;
        return rule;
    }();
    const auto untilQuit =
        testing::ruleFor("elsewhere.example", Action::allow, Lifetime::untilAppQuits(testing::otherPid));
    const auto allowAll = anywhere(Action::allow);
    const auto denyAll = anywhere(Action::deny);
    // Prompts and inspection are switched off first and the case's change is made last, so a case
    // can turn one of them back on, as the one that reads first bytes does.
    const auto settingsOf = [](std::function<void(FilterSettings&)> change) {
        return testing::settingsWith([&](FilterSettings& s) {
            s.promptsEnabled = false;
            s.inspection = {false, false, false};
            change(s);
        });
    };
    identities->unidentified = {testing::otherPid};
    // A process that runs the application's program without registering: judged by the rules,
    // but no answer for the application, which passes before them.
    constexpr std::int32_t applicationProgramPid = 6161;
    identities->apps[applicationProgramPid] = testing::program(TOLVA_FILTER_TEST_APP);
    struct Case {
        std::string name;
        std::vector<Rule> rules;
        FilterSettings settings;
        std::optional<std::string> hostname;
        bool program;
        int protocol;
        std::int32_t pid;
        std::optional<UUID> reusedFor;  // the rule the verdict names, when reusable
    };
    const auto plain = settingsOf([](FilterSettings&) {});
    // The first two cases are reusable and name their rule, one for TCP with an allow and one for
    // UDP with a deny. Every case after them brings in something that rules reuse out.
    const Case cases[] = {
        {"allowed by a rule", {allowAll}, plain, std::nullopt, true, 6, testing::curlPid, allowAll.id},
        {"denied by a rule", {denyAll}, plain, std::nullopt, true, 17, testing::curlPid, denyAll.id},
        {"a name the kernel does not see", {allowAll}, plain, "files.example", true, 6, testing::curlPid, {}},
        {"no program recorded", {allowAll}, plain, std::nullopt, false, 6, testing::curlPid, {}},
        {"left to the default", {}, plain, std::nullopt, true, 6, testing::curlPid, {}},
        {"a rule with a schedule", {allowAll, scheduled}, plain, std::nullopt, true, 6, testing::curlPid, {}},
        {"a rule until its app quits", {allowAll, untilQuit}, plain, std::nullopt, true, 6, testing::curlPid, {}},
        {"the kill switch",
         {allowAll},
         settingsOf([](FilterSettings& s) { s.killSwitch = true; }),
         std::nullopt,
         true,
         6,
         testing::curlPid,
         {}},
        {"UDP-Lite", {allowAll}, plain, std::nullopt, true, 136, testing::curlPid, {}},
        {"first bytes read",
         {allowAll},
         settingsOf([](FilterSettings& s) { s.inspection.tlsHandshake = true; }),
         std::nullopt,
         true,
         6,
         testing::curlPid,
         {}},
        {"an unidentified program", {denyAll}, plain, std::nullopt, true, 6, testing::otherPid, {}},
        {"the application's program", {denyAll}, plain, std::nullopt, true, 6, applicationProgramPid, {}},
    };
    std::uint32_t lastGeneration = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        apply(c.rules, c.settings);
        auto description =
            flow(c.name == "the kill switch" ? "93.184.216.34" : "192.0.2.1", 443, c.pid, c.hostname, c.protocol);
        // Without this record of the program's file the verdict has no program to be tied to, and
        // is not reusable even though a rule decided it.
        if (c.program) description.program = RecordedProgram{.inode = 77, .size = 1};
        const auto verdict = source.open(description);
        ASSERT_EQ(verdict.reusable.has_value(), c.reusedFor.has_value());
        // The checks below read the reusable part, which is absent here, as the case expects.
        if (!verdict.reusable) continue;
        EXPECT_EQ(verdict.reusable->rule, c.reusedFor);
        // Every push begins a generation of its own.
        EXPECT_GT(verdict.reusable->generation, lastGeneration);
        // Starting from 0, the first reusable verdict must carry at least generation 1, and the
        // second a higher one, because the rules were applied again in between.
        lastGeneration = verdict.reusable->generation;
    }
}

// A flow the source answered is shown like one the filter answered: opened with the rule that
// allowed it and reported, or blocked.
TEST_F(VerdictFixture, FlowsTheSourceAnsweredAreShownAsDecided) {
    // No rule with this id is ever applied: the provider has to show the id it is handed without
    // looking it up.
    const auto rule = UUID::random();
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        const auto description = flow("192.0.2.1", 443, testing::curlPid);
        // The provider is called directly instead of through the source's open, because the
        // decision is already made and only has to be recorded.
        const auto verdict =
            provider->handleAnsweredFlow(std::make_shared<testing::InertFlow>(description), allowed, rule);
        // Reports are wanted only for an allowed flow, whose counts and closing are still to come.
        EXPECT_EQ(verdict.shouldReport, allowed);
        const auto events = eventsOf(description.identifier);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, allowed ? FlowEvent::Kind::opened : FlowEvent::Kind::blocked);
        EXPECT_EQ(events[0].verdict, allowed ? Action::allow : Action::deny);
        EXPECT_EQ(events[0].matchedRuleID, rule);
        EXPECT_EQ(events[0].app.path, "/usr/bin/curl");
        EXPECT_EQ(isOpen(description.identifier), allowed);
    }
}

}  // namespace
}  // namespace tolva
