// Names from the system resolver's monitor: a fake resolver on a socket of the test's own speaks
// the subscription (NUL-ended JSON replies) as systemd-resolved does.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <thread>

#include "names/ResolverMonitor.h"
#include "support/FilterTestSupport.h"
#include "support/Fixtures.h"
#include "support/ResolverPeer.h"

namespace tolva {
namespace {

using Mapping = DNSParser::Mapping;

// www.shop.test, a CNAME to edge.shop.test, which has an IPv4 (TTL 300) and an IPv6 (TTL 7200)
// address; the records' wire forms in "raw".
constexpr std::string_view answered = R"({"parameters":{"state":"success","rcode":0,
"question":[{"class":1,"type":1,"name":"WWW.shop.test."}],
"collectedQuestions":[{"class":1,"type":1,"name":"www.shop.test"},{"class":1,"type":1,"name":"edge.shop.test"}],
"answer":[
 {"rr":{"key":{"class":1,"type":5,"name":"www.shop.test"},"name":"edge.shop.test"},
  "raw":"A3d3dwRzaG9wBHRlc3QAAAUAAQAAADwAEARlZGdlBHNob3AEdGVzdAA=","ifindex":2},
 {"rr":{"key":{"class":1,"type":1,"name":"edge.shop.test"},"address":[10,77,0,2]},
  "raw":"BGVkZ2UEc2hvcAR0ZXN0AAABAAEAAAEsAAQKTQAC","ifindex":2},
 {"rr":{"key":{"class":1,"type":28,"name":"edge.shop.test"},"address":[253,119,0,0,0,0,0,0,0,0,0,0,0,0,0,2]},
  "raw":"BGVkZ2UEc2hvcAR0ZXN0AAAcAAEAABwgABD9dwAAAAAAAAAAAAAAAAAC","ifindex":2}]},"continues":true})";

TEST(ResolverMonitorTest, ReadsTheAddressesOfAnsweredQueriesUnderTheNameAsked) {
    EXPECT_EQ(ResolverMonitor::mappingsOf(answered),
              (std::vector<Mapping>{{"10.77.0.2", "www.shop.test", 300}, {"fd77::2", "www.shop.test", 7200}}));
    const std::vector<std::string_view> nothing = {
        R"({"parameters":{"ready":true},"continues":true})",
        R"({"parameters":{"state":"errno","errno":110,"question":[{"class":1,"type":1,"name":"x.test"}]},"continues":true})",
        R"({"parameters":{"state":"success","question":[],"answer":[]}})",
        R"({"parameters":{"state":"success","question":[{"name":"x.test"}],"answer":[{"rr":{"key":{"type":1},"address":[300,1,1,1]}}]}})",
        R"(not json)",
        R"({"parameters":{"state":"success","question":[{"name":"x.test\nallow"}],"answer":[{"rr":{"key":{"type":1},"address":[10,0,0,1]}}]}})",
        R"({"parameters":{"state":"success","question":[{"name":"x\u001b.test"}],"answer":[{"rr":{"key":{"type":1},"address":[10,0,0,1]}}]}})",
    };
    for (const auto reply : nothing) EXPECT_TRUE(ResolverMonitor::mappingsOf(reply).empty()) << reply;
}

// Trailing newlines belong to the saved file and not to the reply, which ends in NUL on the
// socket, so they are cut off here.
std::string fixture(const std::string& name) {
    auto reply = testing::fixtureText("resolver-monitor/" + name);
    while (!reply.empty() && reply.back() == '\n') reply.pop_back();
    return reply;
}

TEST(ResolverMonitorTest, RepliesOfTheRealResolverNameAddressesAfterTheNameAsked) {
    const std::vector<std::pair<std::string, std::vector<Mapping>>> cases = {
        {"cname-chain.json", {{"10.77.0.2", "www.shop.test", 600}, {"fd77::2", "www.shop.test", 600}}},
        {"cname-only.json", {}},
        // The resolver followed the CNAME itself: the question is the target, not what was asked.
        {"cname-followed.json", {{"10.77.0.3", "far.shop.test", 600}}},
    };
    for (const auto& [file, expected] : cases) {
        const auto reply = fixture(file);
        // An empty reply would also give an empty list, and the case that expects no mappings
        // would then pass without testing anything.
        ASSERT_FALSE(reply.empty()) << file;
        // Comparing vectors checks order as well, so the IPv4 mapping has to come before the IPv6
        // one.
        EXPECT_EQ(ResolverMonitor::mappingsOf(reply), expected) << file;
    }
}

// In the good record "raw" is a number, so there is no TTL to read: the address is kept with a TTL
// of 0 and not dropped.
TEST(ResolverMonitorTest, FieldsOfAnotherTypeSkipTheirRecordOrReplyWithoutThrowing) {
    // A record whose type is text is skipped; the good record beside it is still read.
    EXPECT_EQ(
        ResolverMonitor::mappingsOf(R"({"parameters":{"state":"success","question":[{"name":"x.test"}],"answer":[)"
                                    R"({"rr":{"key":{"type":"x.test"},"address":[10,0,0,1]}},)"
                                    R"({"rr":{"key":{"type":1},"address":[10,0,0,2]},"raw":7}]}})"),
        (std::vector<Mapping>{{"10.0.0.2", "x.test", 0}}));
    const std::vector<std::string_view> mistyped = {
        R"({"parameters":{"state":1,"question":[{"name":"x.test"}],"answer":[]}})",
        R"({"parameters":{"state":"success","question":[{"name":7}],"answer":[]}})",
        R"({"parameters":{"state":"success","question":{"name":"x.test"},"answer":[]}})",
        R"({"parameters":{"state":"success","question":[{"name":"x.test"}],"answer":{"rr":1}}})",
        R"({"parameters":"success"})",
        R"([1,2])",
    };
    // Not throwing is the main point here: where the answer list is empty, the result would be
    // empty however the mistyped field was read.
    for (const auto reply : mistyped) {
        EXPECT_NO_THROW(EXPECT_TRUE(ResolverMonitor::mappingsOf(reply).empty()) << reply);
    }
}

// Accepts monitor connections, keeps what each asked, answers with `replies` and hangs up.
class FakeResolver {
public:
    // The thread starts in the constructor's body, when the mutex and the request list declared
    // after it already exist. The listener is opened before that, because the thread's first step
    // is to accept on it.
    FakeResolver(std::filesystem::path path, std::vector<std::string> replies) : path_(std::move(path)) {
        listener_ = testing::listeningUnixSocket(path_);
        thread_ = std::thread([this, replies = std::move(replies)] {
            // Clients are served one at a time. The loop ends when accept4 fails, which the
            // destructor brings about by shutting the listener down.
            for (int client; (client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                // Read byte by byte up to the NUL, which is not stored. A client that hangs up
                // early also ends the read, and whatever arrived is still recorded.
                std::string request;
                char c;
                while (::recv(client, &c, 1, 0) == 1 && c != '\0') request.push_back(c);
                {
                    // The request is recorded before any reply goes out, so a test that has seen
                    // an answer will also find the request that led to it.
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                }
                // The extra byte sent is the string's own terminating NUL, which marks the end of
                // a reply. MSG_NOSIGNAL keeps a client that has already gone from killing the test
                // process with SIGPIPE.
                for (const auto& reply : replies) ::send(client, reply.c_str(), reply.size() + 1, MSG_NOSIGNAL);
                ::close(client);
            }
        });
    }
    // The order matters: shutdown wakes the thread blocked in accept4, join waits for it to
    // finish, and only then is the descriptor closed, so the thread never uses a closed or reused
    // number. Without the shutdown, join could wait forever.
    ~FakeResolver() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    // Returns a copy made under the lock, since the thread may be appending at the same moment.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::filesystem::path path_;
    int listener_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> requests_;
};

TEST(ResolverMonitorTest, SubscribesAndSubscribesAgainWhenTheResolverHangsUp) {
    testing::TemporaryFolder folder;
    const auto path = folder / "io.systemd.Resolve.Monitor";
    // The callback holds references to the mutex and the list, so both are declared before the
    // monitor and outlive it.
    std::mutex mutex;
    std::vector<Mapping> names;
    const auto monitor = ResolverMonitor::start(
        path,
        [&](const std::vector<Mapping>& mappings) {
            std::lock_guard lock(mutex);
            names.insert(names.end(), mappings.begin(), mappings.end());
        },
        0.05);
    // Starting succeeds although nothing listens at the path yet.
    ASSERT_TRUE(monitor) << monitor.error();
    // Not there yet: the monitor keeps trying.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FakeResolver resolver(path, {R"({"parameters":{"ready":true},"continues":true})", std::string(answered)});
    // Both connections' answers arrive: the second subscription follows the first one's end.
    ASSERT_TRUE(testing::eventually([&] {
        std::lock_guard lock(mutex);
        // One connection delivers two mappings, as the ready notice adds none, so four need two
        // connections.
        return names.size() >= 4;
    }));
    // A lower bound, because the monitor goes on subscribing each time the resolver hangs up.
    EXPECT_GE(resolver.requests().size(), 2u);
    EXPECT_EQ(resolver.requests().front(),
              R"({"method":"io.systemd.Resolve.Monitor.SubscribeQueryResults","more":true})");
    // The second subscription's answer may still be on its way when its request is seen.
    ASSERT_TRUE(testing::eventually([&] {
        std::lock_guard lock(mutex);
        return names.size() >= 4u;
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(names[0], (Mapping{"10.77.0.2", "www.shop.test", 300}));
}

TEST(ResolverMonitorTest, CatchingUpHandsOverEveryReplyAlreadySent) {
    // A program connects the moment it has its answer; the resolver's report of it was sent
    // already, but the reader's thread may not have woken yet.
    testing::TemporaryFolder folder;
    const auto path = folder / "io.systemd.Resolve.Monitor";
    // The peer exists before the monitor starts, so this test does not depend on a retry.
    testing::ResolverPeer resolver(path);
    std::mutex mutex;
    std::set<std::string> named;
    const auto monitor = ResolverMonitor::start(
        path,
        [&](const std::vector<Mapping>& mappings) {
            std::lock_guard lock(mutex);
            for (const auto& mapping : mappings) named.insert(mapping.ip);
        },
        0.05);
    ASSERT_TRUE(monitor) << monitor.error();
    // The subscription has to be accepted before replies can be sent over it.
    ASSERT_TRUE(resolver.acceptSubscription());
    // Each round uses a new address, so an earlier reply cannot satisfy a later check. The last, i
    // = 299, gives 299 / 256 = 1 and 299 % 256 = 43, hence 10.0.1.43.
    for (int i = 0; i < 300; ++i) {
        const auto reply = R"({"parameters":{"state":"success","question":[{"name":"x.test"}],"answer":[)"
                           R"({"rr":{"key":{"type":1},"address":[10,0,)" +
                           std::to_string(i / 256) + "," + std::to_string(i % 256) + "]}}]}}";
        ASSERT_TRUE(resolver.send(reply));
        (*monitor)->catchUp();
        // Locked only after catchUp() has returned, because the callback takes the same mutex.
        // There is no waiting here: the name must be present as soon as the call is over.
        std::lock_guard lock(mutex);
        ASSERT_TRUE(named.contains("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256))) << i;
    }
}

}  // namespace
}  // namespace tolva
