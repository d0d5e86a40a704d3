/*
 * Checks the book that groups paused flows under shared prompts and hands each flow's handle back
 * when it is answered, expired or drained. PromptKey::of picks the key from app and destination,
 * PromptDeadlines::starting works out one deadline for the prompt and one for the flow, and
 * enqueue stores both with the handle. Handles then leave through resolve, expire or drainAll.
 * Time is passed in by the caller, so the tests move the clock without waiting.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "prompts/PromptCoordinator.h"

namespace tolva {
namespace {

// A fixed start keeps every deadline in these tests an exact offset from one known time.
const Date now{1'700'000'000};
const AppIdentity curl{std::nullopt, std::nullopt, "/usr/bin/curl", true, false};
const AppIdentity browser{"org.example.Browser", "TEAM123456", "/usr/bin/browser", false, false};

// Each event gets a random id, so two flows with the same app and host are still different flows
// and can only be joined by their key.
FlowEvent flow(const AppIdentity& app, std::optional<std::string> host, NetProto proto = NetProto::tcp,
               std::optional<std::string> resolved = std::nullopt, std::string ip = "192.0.2.7") {
    FlowEvent event;
    event.id = UUID::random();
    event.app = app;
    event.remoteHost = std::move(host);
    event.resolvedHost = std::move(resolved);
    event.remoteIP = std::move(ip);
    event.proto = proto;
    return event;
}

// The order of choice is host, resolved host, then address. Names lose their capitals and trailing
// dots, so "Example.COM.." becomes "example.com", while an address keeps its spelling. A host that
// is present but empty still wins over the resolved one.
TEST(PromptCoordinator, KeysAFlowByAppAndItsBestNamedDestination) {
    const struct {
        const char* name;
        FlowEvent event;
        std::string remote;
    } cases[] = {
        {"host, normalised", flow(curl, "Example.COM.."), "example.com"},
        {"resolved host when the flow has none", flow(curl, std::nullopt, NetProto::tcp, "CDN.example.net."),
         "cdn.example.net"},
        {"an empty host still counts", flow(curl, "", NetProto::tcp, "cdn.example.net"), ""},
        {"the address, unchanged", flow(curl, std::nullopt, NetProto::tcp, std::nullopt, "2001:DB8::A"), "2001:DB8::A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PromptKey::of(c.event), (PromptKey{curl.appKey(), c.remote})) << c.name;
    }
}

TEST(PromptCoordinator, FlowsOfOneAppAndDestinationShareOnePrompt) {
    PromptCoordinator<int> book;
    const auto first = flow(curl, "Example.COM.");
    const auto opened = book.enqueue(first, 1, now.addingSeconds(60), now.addingSeconds(60));
    // The joiner's host differs only in capitals and the final dot. It asks for 90 seconds, but
    // the prompt keeps the 60 seconds of the flow that opened it.
    const auto joined = book.enqueue(flow(curl, "example.com"), 2, now.addingSeconds(90), now.addingSeconds(90));
    const auto otherApp = book.enqueue(flow(browser, "example.com"), 3, now.addingSeconds(60), now.addingSeconds(60));

    ASSERT_EQ(opened.kind(), PromptEnqueue::Kind::newPrompt);
    EXPECT_EQ(opened.request()->flow.id, first.id);
    EXPECT_EQ(opened.request()->deadline, now.addingSeconds(60));
    EXPECT_EQ(joined.kind(), PromptEnqueue::Kind::queued);
    EXPECT_EQ(joined.request(), nullptr);
    EXPECT_EQ(joined.key(), opened.key());
    EXPECT_EQ(book.pending().at(opened.key()).request.deadline, now.addingSeconds(60));  // the joiner changes nothing
    EXPECT_EQ(otherApp.kind(), PromptEnqueue::Kind::newPrompt);

    // Handles come back in order of arrival, and resolving removes the prompt, so a second answer
    // finds nothing to release twice.
    EXPECT_EQ(book.resolve(opened.key()), (std::vector<int>{1, 2}));
    EXPECT_TRUE(book.resolve(opened.key()).empty());  // a late second answer
    EXPECT_EQ(book.drainAll(), std::vector<int>{3});
    EXPECT_TRUE(book.resolve(otherApp.key()).empty());
}

// A UDP flow gets the smaller of the prompt's deadline and the cap of 9 seconds: 60 gives 9, but 5
// stays 5. Other protocols, including any, wait as long as the prompt.
TEST(PromptCoordinator, UDPFlowsWaitNoLongerThanTheirCap) {
    const struct {
        double promptDeadline;
        NetProto proto;
        double flowAfter;
    } cases[] = {{60, NetProto::udp, 9}, {5, NetProto::udp, 5}, {60, NetProto::tcp, 60}, {60, NetProto::any, 60}};
    for (const auto& c : cases) {
        const auto deadlines = PromptDeadlines::starting(now, c.promptDeadline, c.proto, 9);
        EXPECT_EQ(deadlines.request, now.addingSeconds(c.promptDeadline));
        EXPECT_EQ(deadlines.flow, now.addingSeconds(c.flowAfter));
    }
}

TEST(PromptCoordinator, ExpiryReleasesEachFlowAtItsOwnDeadlineAndClosesThePromptAtItsOwn) {
    PromptCoordinator<std::string> book;
    const auto udp = PromptDeadlines::starting(now, 60, NetProto::udp, 9);
    const auto tcp = PromptDeadlines::starting(now, 60, NetProto::tcp, 9);
    // Release follows the deadline passed in, not the event's protocol: this event is TCP by
    // default, yet it leaves after 9 seconds.
    const auto key = book.enqueue(flow(curl, "dns.example"), "udp", udp.request, udp.flow).key();
    book.enqueue(flow(curl, "dns.example", NetProto::tcp), "tcp", tcp.request, tcp.flow);

    auto expiry = book.expire(now.addingSeconds(8.9));
    EXPECT_TRUE(expiry.handles.empty());
    expiry = book.expire(now.addingSeconds(9));  // exactly at the deadline
    EXPECT_EQ(expiry.handles, std::vector<std::string>{"udp"});
    // The handle has gone but the prompt stays open, because the TCP flow and the prompt itself
    // run until 60 seconds.
    EXPECT_TRUE(expiry.timedOut.empty());
    expiry = book.expire(now.addingSeconds(60));
    EXPECT_EQ(expiry.handles, std::vector<std::string>{"tcp"});
    EXPECT_EQ(expiry.timedOut, std::vector<PromptKey>{key});
    EXPECT_TRUE(book.pending().empty());

    // A prompt whose only flow left early stays open, empty, until its own deadline.
    const auto lone = book.enqueue(flow(curl, "ntp.example", NetProto::udp), "lone", udp.request, udp.flow).key();
    EXPECT_EQ(book.expire(now.addingSeconds(9)).handles, std::vector<std::string>{"lone"});
    EXPECT_TRUE(book.expire(now.addingSeconds(30)).timedOut.empty());
    expiry = book.expire(now.addingSeconds(60));
    EXPECT_TRUE(expiry.handles.empty());
    EXPECT_EQ(expiry.timedOut, std::vector<PromptKey>{lone});
}

// Two apps and four hosts give at most eight keys, so the 200 flows often share prompts. The clock
// moves half a second per flow, which puts the UDP deadline 18 steps away and the prompt's 40, and
// expiry, answers and new flows overlap.
TEST(PromptCoordinator, EveryPausedFlowIsHandedBackExactlyOnce) {
    std::mt19937 random(7);
    PromptCoordinator<int> book;
    const std::vector<std::string> hosts{"a.example", "b.example", "c.example", "d.example"};
    std::map<int, int> handedBack;
    const auto collect = [&](const std::vector<int>& handles) {
        for (int handle : handles) ++handedBack[handle];
    };
    Date clock = now;
    for (int handle = 0; handle < 200; ++handle) {
        const auto proto = random() % 2 ? NetProto::udp : NetProto::tcp;
        const auto event = flow(random() % 2 ? curl : browser, hosts[random() % hosts.size()], proto);
        const auto deadlines = PromptDeadlines::starting(clock, 20, proto, 9);
        book.enqueue(event, handle, deadlines.request, deadlines.flow);
        clock = clock.addingSeconds(0.5);
        switch (random() % 4) {
            case 0: collect(book.expire(clock).handles); break;
            case 1: collect(book.resolve(PromptKey::of(event))); break;
            default: break;
        }
    }
    collect(book.drainAll());
    // The size shows that no handle was lost, and the counts below show that none came back twice.
    ASSERT_EQ(handedBack.size(), 200u);
    for (const auto& [handle, times] : handedBack) EXPECT_EQ(times, 1) << handle;
    EXPECT_TRUE(book.expire(clock.addingSeconds(100)).handles.empty());
}

}  // namespace
}  // namespace tolva
