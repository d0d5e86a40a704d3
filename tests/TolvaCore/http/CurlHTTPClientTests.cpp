#include <gtest/gtest.h>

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

// A server whose handlers may wait at the gate; the gate opens before the server stops.
struct GatedServer {
    testing::Gate gate;
    testing::LoopbackHTTPServer http;
    ~GatedServer() { gate.open(); }
};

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
    // Not a text type: the fake server would compress text and hold it back until the end.
    constexpr const char* bytesType = "application/octet-stream";
    GatedServer fake;
    fake.http.server().Get("/steady", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(bytesType, [](std::size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 8; ++i) {
                sink.write("x", 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            sink.done();
            return true;
        });
    });
    fake.http.server().Get("/stalls", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(bytesType, [&](std::size_t, httplib::DataSink& sink) {
            sink.write("x", 1);
            fake.gate.wait();
            return false;
        });
    });
    fake.http.start();

    CurlHTTPClient client;
    HTTPClientRequest steady = requestTo(fake.http.baseURL() + "/steady");
    steady.timeout = std::chrono::milliseconds(400);
    const auto whole = client.send(steady);
    ASSERT_TRUE(whole) << whole.error().message;
    EXPECT_EQ(JSON::textOf(whole->body), "xxxxxxxx");

    HTTPClientRequest stalling = requestTo(fake.http.baseURL() + "/stalls");
    stalling.timeout = std::chrono::milliseconds(200);
    Recorder partial;
    const auto ended = client.stream(stalling, partial);
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().message, "Timed out: nothing received for 200 ms (GET " + fake.http.baseURL() + "/stalls)");
    EXPECT_EQ(partial.body, "x");
}

}  // namespace
}  // namespace tolva
