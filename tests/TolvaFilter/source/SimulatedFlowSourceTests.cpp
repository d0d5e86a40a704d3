/*
 * Tests the simulated flow source and the scenarios that drive it. A test opens flows and feeds
 * data and reports into the source, which hands them to its delegate; RecordingFilter writes each
 * callback down as text and returns a fixed verdict. The source passes flows on to the filter once
 * settings are applied and until it is stopped, and it forgets a flow when its closing is
 * reported. A scenario is parsed from JSON into timed steps and played into a source over a
 * virtual queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attribution/AuditToken.h"
#include "foundation/VirtualSerialQueue.h"
#include "source/SimulatedFlowSource.h"
#include "source/SimulatedScenario.h"

namespace tolva {
namespace {

// Records every callback and answers new flows with `verdict`.
class RecordingFilter final : public FlowSource::Delegate {
public:
    NewFlowVerdict verdict = NewFlowVerdict::allow();
    std::vector<std::string> calls;
    // Holds on to the flows so that a test can resume a paused one after open() has returned.
    std::vector<std::shared_ptr<SourceFlow>> flows;

    NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) override {
        calls.push_back("new " + flow->identifier().uuidString());
        flows.push_back(flow);
        return verdict;
    }
    DataVerdict handleInboundData(const SourceFlow&, std::uint64_t offset,
                                  std::span<const std::uint8_t> bytes) override {
        calls.push_back("in " + std::to_string(offset) + " " + std::to_string(bytes.size()));
        // Passes what was shown and asks for 4096 bytes more. Inbound and outbound data get
        // different verdicts, so a test can tell which handler's answer came back.
        return DataVerdict::passAndPeek(bytes.size(), 4096);
    }
    DataVerdict handleOutboundData(const SourceFlow&, std::uint64_t offset,
                                   std::span<const std::uint8_t> bytes) override {
        calls.push_back("out " + std::to_string(offset) + " " + std::to_string(bytes.size()));
        return DataVerdict::drop();
    }
    DataVerdict handleInboundDataComplete(const SourceFlow&) override {
        calls.push_back("in complete");
        return DataVerdict::allow();
    }
    DataVerdict handleOutboundDataComplete(const SourceFlow&) override {
        calls.push_back("out complete");
        return DataVerdict::allow();
    }
    void handleReport(const FlowReport& report) override {
        // Writes the event as its number and whether the source still knew the flow: a report for
        // an unknown one reads "none" in place of "flow". The counts follow as inbound/outbound.
        calls.push_back("report " + std::to_string(static_cast<int>(report.event)) + (report.flow ? " flow" : " none") +
                        " " + std::to_string(report.bytesInboundCount) + "/" +
                        std::to_string(report.bytesOutboundCount));
    }
};

// The identifier is new on each call; a test that sends data or reports later has to keep the
// description to name the flow again.
FlowDescription flowTo(std::string host, std::uint16_t port) {
    FlowDescription flow;
    flow.identifier = UUID::random();
    flow.remoteEndpoint = FlowEndpoint{std::move(host), port};
    return flow;
}

struct SourceFixture : ::testing::Test {
    SimulatedFlowSource source;
    std::shared_ptr<RecordingFilter> filter = std::make_shared<RecordingFilter>();

    void SetUp() override {
        // The delegate goes in before the settings are applied, so it is in place for the first
        // flow.
        source.setDelegate(filter);
        source.applySettings([](std::optional<FlowSourceError> error) { EXPECT_FALSE(error); });
    }
};

TEST_F(SourceFixture, HandsFlowsToTheFilterOnlyBetweenApplyingSettingsAndStopping) {
    // Has a delegate but no applied settings. The filter would say drop, so the allow that comes
    // back must be the source's own verdict.
    SimulatedFlowSource idle;
    idle.setDelegate(filter);
    filter->verdict = NewFlowVerdict::drop();
    EXPECT_EQ(idle.open(flowTo("192.0.2.1", 80)), NewFlowVerdict::allow());
    EXPECT_TRUE(filter->calls.empty());

    EXPECT_EQ(source.open(flowTo("192.0.2.1", 80)), NewFlowVerdict::drop());
    EXPECT_EQ(filter->calls.size(), 1u);

    source.stop();
    EXPECT_EQ(source.open(flowTo("192.0.2.1", 80)), NewFlowVerdict::allow());
    // Still one call: the flow opened after stop() passed without the filter being asked.
    EXPECT_EQ(filter->calls.size(), 1u);
}

TEST_F(SourceFixture, RoutesDataAndReportsOfKnownFlowsAndPassesTheRest) {
    const auto flow = flowTo("192.0.2.1", 53);
    source.open(flow);
    const std::vector<std::uint8_t> bytes(12, 0);
    EXPECT_EQ(source.inboundData(flow.identifier, 0, bytes), DataVerdict::passAndPeek(12, 4096));
    EXPECT_EQ(source.outboundData(flow.identifier, 7, bytes), DataVerdict::drop());
    // Data of an unknown flow is allowed by the source itself and leaves no entry in the list
    // below.
    EXPECT_EQ(source.outboundData(UUID::random(), 0, bytes), DataVerdict::allow());
    source.inboundComplete(flow.identifier);
    source.outboundComplete(flow.identifier);
    source.report(flow.identifier, FlowReport::Event::statistics, 100, 12);
    // Reports differ from data here: one for an unknown flow does reach the filter, but without a
    // flow, as "report 4 none 1/1".
    source.report(UUID::random(), FlowReport::Event::statistics, 1, 1);
    source.report(flow.identifier, FlowReport::Event::flowClosed, 200, 12);
    // The first closing made the source forget the flow, so the same report now arrives as "none".
    source.report(flow.identifier, FlowReport::Event::flowClosed, 200, 12);  // gone after closing

    EXPECT_EQ(filter->calls,
              (std::vector<std::string>{"new " + flow.identifier.uuidString(), "in 0 12", "out 7 12", "in complete",
                                        "out complete", "report 4 flow 100/12", "report 4 none 1/1",
                                        "report 3 flow 200/12", "report 3 none 200/12"}));
}

TEST_F(SourceFixture, RemembersTheResumeAndReportsASecondOneAsAFault) {
    filter->verdict = NewFlowVerdict::pause();
    const auto flow = flowTo("192.0.2.1", 443);
    ASSERT_EQ(source.open(flow), NewFlowVerdict::pause());
    // Empty until someone resumes the flow: pausing is not itself a verdict on it.
    EXPECT_FALSE(source.resumedVerdict(flow.identifier));

    std::vector<std::string> faults;
    // Has to be set before the second resume, which by default ends the program.
    source.setFaultHandler([&](const std::string& fault) { faults.push_back(fault); });
    filter->flows.front()->resume(NewFlowVerdict::drop());
    filter->flows.front()->resume(NewFlowVerdict::allow());
    // The first verdict stays: the second resume is reported but does not turn drop into allow.
    EXPECT_EQ(source.resumedVerdict(flow.identifier), NewFlowVerdict::drop());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults.front().find("resumed twice"), std::string::npos);
}

TEST_F(SourceFixture, ASecondResumeStopsTheProgramByDefault) {
    filter->verdict = NewFlowVerdict::pause();
    source.open(flowTo("192.0.2.1", 443));
    auto flow = filter->flows.front();
    flow->resume(NewFlowVerdict::allow());
    // GoogleTest runs this statement in a child process, so the end of the program does not take
    // the other tests with it.
    EXPECT_DEATH(flow->resume(NewFlowVerdict::allow()), "resumed twice");
}

TEST(SimulatedFlowSource, ReportsAFailureToApplySettingsOnce) {
    SimulatedFlowSource source;
    // Used up by the next call of applySettings(): the first gets this message, the second
    // succeeds.
    source.failApplyingSettings("queue 0 is taken");
    std::vector<std::optional<FlowSourceError>> results;
    source.applySettings([&](std::optional<FlowSourceError> error) { results.push_back(std::move(error)); });
    source.applySettings([&](std::optional<FlowSourceError> error) { results.push_back(std::move(error)); });
    ASSERT_EQ(results.size(), 2u);
    ASSERT_TRUE(results[0]);
    EXPECT_EQ(results[0]->message, "queue 0 is taken");
    EXPECT_FALSE(results[1]);
    EXPECT_TRUE(source.settingsApplied());
}

TEST(SimulatedScenario, PlaysEachStepAtItsTimeWithTheFlowItDescribes) {
    // The steps are listed out of order, at 2, 0.5 and 1 seconds, to show that their times and not
    // their places in the list decide when they play.
    const auto scenario = SimulatedScenario::parse(R"([
        {"at": 2, "report": {"id": "6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01", "event": "closed",
                             "bytesIn": 900, "bytesOut": 120}},
        {"at": 0.5, "open": {"id": "6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01", "pid": 4242, "pidVersion": 9,
                             "uid": 1000, "host": "93.184.216.34", "port": 443, "protocol": "udp",
                             "direction": "inbound", "hostname": "example.com"}},
        {"at": 1, "outbound": {"id": "6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01", "offset": 3, "hex": "16030a"}}
    ])");
    ASSERT_TRUE(scenario) << scenario.error();

    VirtualSerialQueue queue;
    SimulatedFlowSource source;
    auto filter = std::make_shared<RecordingFilter>();
    source.setDelegate(filter);
    source.applySettings([](std::optional<FlowSourceError>) {});
    scenario->play(source, queue);

    // Stops at 0.4 s, before the first step. The next 0.1 s reaches 0.5 s, where the flow is
    // opened.
    queue.advance(0.4);
    EXPECT_TRUE(filter->calls.empty());
    queue.advance(0.1);
    ASSERT_EQ(filter->flows.size(), 1u);
    const auto& flow = filter->flows.front()->description();
    EXPECT_EQ(flow.identifier.uuidString(), "6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01");
    EXPECT_EQ(flow.remoteEndpoint, (FlowEndpoint{"93.184.216.34", 443}));
    // The name "udp" becomes protocol number 17.
    EXPECT_EQ(flow.socketProtocol, 17);
    EXPECT_EQ(flow.direction, FlowDirection::inbound);
    EXPECT_EQ(flow.remoteHostname, "example.com");
    ASSERT_TRUE(flow.appAuditToken);
    // The three process fields of the step travel inside the token, so reading it back has to give
    // all of them.
    EXPECT_EQ(AuditToken::read(*flow.appAuditToken), (AuditToken{.pid = 4242, .pidVersion = 9, .uid = 1000}));

    // Moves from 0.5 s to 2.5 s, past the steps at 1 s and 2 s.
    queue.advance(2);
    // Six hexadecimal digits are three bytes, sent at offset 3, hence "out 3 3". The closing step
    // gives event number 3 with its byte counts, 900 in and 120 out.
    EXPECT_EQ(filter->calls, (std::vector<std::string>{"new 6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01", "out 3 3",
                                                       "report 3 flow 900/120"}));
}

TEST(SimulatedScenario, AFlowWithoutDetailsHasNoTokenNoEndpointAndTheDefaults) {
    const auto scenario = SimulatedScenario::parse(R"([{"at": 0, "open": {"id": "6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01",
                                                        "socket": false}}])");
    ASSERT_TRUE(scenario) << scenario.error();
    // Throws if the step was parsed as anything but an opening, which fails the test.
    const auto& open = std::get<SimulatedScenario::Open>(scenario->steps().front().action);
    EXPECT_FALSE(open.flow.isSocketFlow);
    EXPECT_FALSE(open.flow.appAuditToken);
    EXPECT_FALSE(open.flow.remoteEndpoint);
    // Left out, the protocol is 6, TCP, and the direction is outbound.
    EXPECT_EQ(open.flow.socketProtocol, 6);
    EXPECT_EQ(open.flow.direction, FlowDirection::outbound);
}

TEST(SimulatedScenario, NamesTheStepAndTheFaultOfAnUnusableFile) {
    const std::string id = R"("id": "6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01")";
    // Each pair is a text and a part of the error it must give. The numbers are chosen to catch a
    // careless narrowing: 4294967302 is 2^32 + 6 and would shrink to the valid protocol 6 in 32
    // bits, and port 70000 would wrap to 4464 in 16 bits. The case with two steps shows that the
    // error counts steps from 1 and names the faulty one.
    const std::pair<std::string, std::string> cases[] = {
        {"not json", "not JSON"},
        {R"({"at": 0})", "not a list of steps"},
        {R"([{"open": {)" + id + "}}]", "step 1: missing \"at\""},
        {R"([{"at": -1, "open": {)" + id + "}}]", "step 1: \"at\" is not a number of seconds"},
        {R"([{"at": 0, "open": {)" + id + R"(}}, {"at": 1, "close": {}}])", "step 2: no \"open\""},
        {R"([{"at": 0, "open": {"id": "nope"}}])", "\"id\" is not a UUID"},
        {R"([{"at": 0, "open": {)" + id + R"(, "protocol": "sctp"}}])", "\"protocol\" is not"},
        {R"([{"at": 0, "open": {)" + id + R"(, "protocol": 4294967302}}])",
         "\"protocol\" is not a whole number from 0 to 255"},
        {R"([{"at": 0, "open": {)" + id + R"(, "host": "192.0.2.1", "port": 70000}}])",
         "\"port\" is not a whole number from 0 to 65535"},
        {R"([{"at": 0, "outbound": {)" + id + R"(, "hex": "abc"}}])", "odd number of digits"},
        {R"([{"at": 0, "inbound": {)" + id + R"(, "hex": "zz"}}])", "not a hexadecimal digit"},
        {R"([{"at": 0, "report": {)" + id + R"(, "event": "opened"}}])", "\"event\" is not"},
    };
    for (const auto& [text, reason] : cases) {
        const auto parsed = SimulatedScenario::parse(text);
        // An ASSERT, because the next line reads the error, which exists just when parsing failed.
        ASSERT_FALSE(parsed) << text;
        EXPECT_NE(parsed.error().find(reason), std::string::npos) << text << " gave: " << parsed.error();
    }
}

}  // namespace
}  // namespace tolva
