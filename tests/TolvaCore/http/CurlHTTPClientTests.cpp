#include <gtest/gtest.h>

#include "http/CurlHTTPClient.h"
#include "json/JSON.h"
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

}  // namespace
}  // namespace tolva
