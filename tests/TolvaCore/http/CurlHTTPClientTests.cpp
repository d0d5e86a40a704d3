#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "http/CurlHTTPClient.h"
#include "json/JSON.h"
#include "support/Gate.h"
#include "support/LoopbackHTTPServer.h"

namespace tolva {
namespace {

HTTPClientRequest requestTo(const std::string& address) { return HTTPClientRequest{.url = *URL::parse(address)}; }

TEST(CurlHTTPClient, GetsAndPostsThroughALoopbackServer) {
    testing::LoopbackHTTPServer fake;
    std::string seenQuery, seenBody, seenType;
    fake.server().Get("/feed.txt", [&](const httplib::Request& request, httplib::Response& response) {
        seenQuery = request.get_param_value("key");
        response.set_content("203.0.113.9\n", "text/plain");
    });
    fake.server().Post("/find", [&](const httplib::Request& request, httplib::Response& response) {
        seenBody = request.body;
        seenType = request.get_header_value("Content-Type");
        response.status = 400;
        response.set_content("{}", "application/json");
    });
    fake.start();

    CurlHTTPClient client;
    const auto got = client.send(requestTo(fake.baseURL() + "/feed.txt?key=a%26b"));
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(JSON::textOf(got->body), "203.0.113.9\n");
    EXPECT_EQ(seenQuery, "a&b");

    HTTPClientRequest post = requestTo(fake.baseURL() + "/find");
    post.method = "POST";
    post.headers = {{"Content-Type", "application/json"}};
    const std::string body = R"({"a":1})";
    post.body = std::vector<std::uint8_t>(body.begin(), body.end());
    const auto posted = client.send(post);
    ASSERT_TRUE(posted) << posted.error().message;
    EXPECT_EQ(posted->status, 400);  // any status is an answer
    EXPECT_EQ(seenBody, body);
    EXPECT_EQ(seenType, "application/json");
}

TEST(CurlHTTPClient, FailuresNameThePlaceButNeverTheQuery) {
    testing::LoopbackHTTPServer fake;
    fake.server().Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(4096, 'x'), "text/plain");
    });
    fake.start();

    CurlHTTPClient small(1024);
    const auto tooLarge = small.send(requestTo(fake.baseURL() + "/big?key=SECRET"));
    ASSERT_FALSE(tooLarge);
    EXPECT_NE(tooLarge.error().message.find("/big"), std::string::npos);
    EXPECT_EQ(tooLarge.error().message.find("SECRET"), std::string::npos);

    const int closedPort = fake.port();
    fake.server().stop();
    const auto refused =
        CurlHTTPClient().send(requestTo("http://127.0.0.1:" + std::to_string(closedPort) + "/x?key=SECRET"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message.find("SECRET"), std::string::npos);

    const auto otherScheme = CurlHTTPClient().send(requestTo("file:///etc/passwd"));
    EXPECT_FALSE(otherScheme);
}

// Keeps what a stream delivers, in order: "status N" first, then the body's pieces.
struct Recorder final : HTTPStreamReceiver {
    std::vector<std::string> events;
    std::string body;
    bool stopAtStatus = false;

    bool receiveStatus(int status) override {
        events.push_back("status " + std::to_string(status));
        return !stopAtStatus;
    }
    bool receiveBytes(std::span<const std::uint8_t> bytes) override {
        if (events.back() != "bytes") events.push_back("bytes");
        body += JSON::textOf(bytes);
        return true;
    }
};

// Lets a server send its next byte only once the client has taken the ones before, so that time
// passes only where the test's clock says.
class Pace {
public:
    void took(std::size_t count) {
        {
            std::lock_guard lock(mutex_);
            taken_ += count;
        }
        changed_.notify_all();
    }
    // Waits until `count` bytes were taken; false when the pace was ended first.
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return taken_ >= count || ended_; });
        return !ended_;
    }
    void end() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t taken_ = 0;
    bool ended_ = false;
};

// A server whose handlers may wait at the gate or keep a pace; both end before the server stops.
struct GatedServer {
    testing::Gate gate;
    Pace pace;
    testing::LoopbackHTTPServer http;
    ~GatedServer() {
        gate.open();
        pace.end();
    }
};

// A clock that moves only as the test says: by `step` on each reading once stepping, and by
// what a receiver adds.
class TestClock final : public Clock {
public:
    Date now() const override { return Date{seconds_.fetch_add(step_.load())}; }
    void advance(double seconds) { seconds_.fetch_add(seconds); }
    void stepEachReading(double seconds) { step_ = seconds; }

private:
    mutable std::atomic<double> seconds_{1000};
    std::atomic<double> step_{0};
};

// Takes a stream's bytes, telling the pace and moving the clock by `perByte` for each one.
struct ClockedRecorder final : HTTPStreamReceiver {
    TestClock& clock;
    Pace& pace;
    double perByte = 0;
    std::string body;

    ClockedRecorder(TestClock& clock_, Pace& pace_, double perByte_) : clock(clock_), pace(pace_), perByte(perByte_) {}
    bool receiveStatus(int) override { return true; }
    bool receiveBytes(std::span<const std::uint8_t> bytes) override {
        body += JSON::textOf(bytes);
        clock.advance(perByte * static_cast<double>(bytes.size()));
        pace.took(bytes.size());
        return true;
    }
};

// Not a text type: the fake server would compress text and hold it back until the end.
constexpr const char* bytesType = "application/octet-stream";

// "/paced?bytes=N" sends N bytes, each once the one before arrived.
void servePaced(GatedServer& fake) {
    fake.http.server().Get("/paced", [&fake](const httplib::Request& request, httplib::Response& response) {
        const std::size_t count = std::stoul(request.get_param_value("bytes"));
        response.set_chunked_content_provider(bytesType, [&fake, count](std::size_t, httplib::DataSink& sink) {
            for (std::size_t sent = 0; sent < count; ++sent) {
                if (!fake.pace.waitFor(sent) || !sink.write("x", 1)) return false;
            }
            sink.done();
            return true;
        });
    });
}

TEST(CurlHTTPClient, StreamsTheStatusThenThePiecesInOrder) {
    GatedServer fake;
    fake.http.server().Get("/lines", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/x-ndjson", [](std::size_t, httplib::DataSink& sink) {
            for (const std::string_view piece : {"one\n", "two\n", "three\n"}) sink.write(piece.data(), piece.size());
            sink.done();
            return true;
        });
    });
    fake.http.server().Get("/gone", [](const httplib::Request&, httplib::Response& response) {
        response.status = 404;
        response.set_content("not here", "text/plain");
    });
    fake.http.start();

    CurlHTTPClient client;
    Recorder lines;
    ASSERT_TRUE(client.stream(requestTo(fake.http.baseURL() + "/lines"), lines));
    EXPECT_EQ(lines.events, (std::vector<std::string>{"status 200", "bytes"}));
    EXPECT_EQ(lines.body, "one\ntwo\nthree\n");

    // A receiver that wants no body ends the transfer without an error; so does an empty body.
    Recorder refused;
    refused.stopAtStatus = true;
    ASSERT_TRUE(client.stream(requestTo(fake.http.baseURL() + "/gone"), refused));
    EXPECT_EQ(refused.events, (std::vector<std::string>{"status 404"}));
    EXPECT_EQ(refused.body, "");
}

TEST(CurlHTTPClient, TheTimeOutBoundsSilenceNotLength) {
    GatedServer fake;
    servePaced(fake);
    fake.http.server().Get("/stalls", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(bytesType, [&](std::size_t, httplib::DataSink& sink) {
            sink.write("x", 1);
            fake.gate.wait();
            return false;
        });
    });
    fake.http.start();

    // Eight bytes a tenth of a second apart: 0.8 s in all, never 0.4 s without a byte.
    TestClock clock;
    CurlHTTPClient client(CurlHTTPClient::defaultMaxResponseBytes, clock);
    HTTPClientRequest steady = requestTo(fake.http.baseURL() + "/paced?bytes=8");
    steady.timeout = std::chrono::milliseconds(400);
    ClockedRecorder whole(clock, fake.pace, 0.1);
    const auto ended = client.stream(steady, whole);
    ASSERT_TRUE(ended) << ended.error().message;
    EXPECT_EQ(whole.body, "xxxxxxxx");

    // One byte, then nothing while the clock moves on.
    struct Stalled final : HTTPStreamReceiver {
        TestClock& clock;
        std::string body;
        explicit Stalled(TestClock& clock_) : clock(clock_) {}
        bool receiveStatus(int) override { return true; }
        bool receiveBytes(std::span<const std::uint8_t> bytes) override {
            body += JSON::textOf(bytes);
            clock.stepEachReading(0.1);
            return true;
        }
    } partial(clock);
    HTTPClientRequest stalling = requestTo(fake.http.baseURL() + "/stalls");
    stalling.timeout = std::chrono::milliseconds(200);
    const auto cut = client.stream(stalling, partial);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().message, "Timed out: nothing received for 200 ms (GET " + fake.http.baseURL() + "/stalls)");
    EXPECT_EQ(partial.body, "x");
}

TEST(CurlHTTPClient, ADeadlineBoundsTheWholeExchange) {
    GatedServer fake;
    servePaced(fake);
    fake.http.start();

    // A byte every tenth of a second would go on for 100 s; the deadline ends it after one.
    TestClock clock;
    CurlHTTPClient client(CurlHTTPClient::defaultMaxResponseBytes, clock);
    HTTPClientRequest trickle = requestTo(fake.http.baseURL() + "/paced?bytes=1000");
    trickle.timeout = std::chrono::milliseconds(400);
    trickle.deadline = std::chrono::milliseconds(1000);
    ClockedRecorder received(clock, fake.pace, 0.1);
    const auto ended = client.stream(trickle, received);
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().message,
              "Timed out: no whole answer within 1000 ms (GET " + fake.http.baseURL() + "/paced)");
    EXPECT_GE(received.body.size(), 10u);
    EXPECT_LT(received.body.size(), 20u);
}

TEST(CurlHTTPClient, ARequestMayHoldAWholeAnswerToLessThanTheClientDoes) {
    testing::LoopbackHTTPServer fake;
    fake.server().Get("/big", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(std::string(4096, 'x'), bytesType);
    });
    fake.start();

    CurlHTTPClient client;
    HTTPClientRequest capped = requestTo(fake.baseURL() + "/big");
    capped.maxResponseBytes = 4096;
    ASSERT_TRUE(client.send(capped));
    capped.maxResponseBytes = 4095;
    const auto refused = client.send(capped);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "The answer is too large (GET " + fake.baseURL() + "/big)");
}

}  // namespace
}  // namespace tolva
