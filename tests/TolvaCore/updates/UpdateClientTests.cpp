/*
 * Checks the update client against a real HTTP server on the loopback interface, with requests
 * going through the curl client. The server answers by path and records what it was asked, so a
 * test can compare both the returned bytes and the request that arrived. Failures come in two
 * kinds that callers can tell apart: an answer with an error status, and no answer at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>

#include "http/CurlHTTPClient.h"
#include "support/LoopbackHTTPServer.h"
#include "updates/UpdateClient.h"

namespace tolva {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

UpdateServerConfig serverAt(const std::string& base) {
    return UpdateServerConfig{URL::fixed(base), "AAAA", std::nullopt};
}

// A product server on loopback that answers below "/v1/" and notes what it was asked.
class UpdateClientTest : public ::testing::Test {
protected:
    // The handler is registered before the server starts, so no request can arrive without it. It
    // matches every path, and anything not named below gets a 404 with a known body.
    void SetUp() override {
        server_.server().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            {
                // The handler runs on a server thread while the tests read these fields on their
                // own, so both sides take the lock. The inner block releases it before the answer
                // is built.
                std::lock_guard lock(mutex_);
                path_ = request.path;
                userAgent_ = request.get_header_value("User-Agent");
                channel_ = request.get_header_value("X-Channel");
            }
            if (request.path == "/v1/manifest.json") return response.set_content("{\"version\":1}", "application/json");
            if (request.path == "/api/v1/manifest.json") return response.set_content("prefixed", "text/plain");
            // The cast discards the value of the assignment, because every return in this lambda
            // must agree on void.
            if (request.path == "/v1/empty") return void(response.status = 204);
            if (request.path == "/v1/broken") {
                response.status = 500;
                return response.set_content("try later", "text/plain");
            }
            response.status = 404;
            response.set_content("no such file", "text/plain");
        });
        server_.start();
    }

    UpdateClient client(const std::string& base) const {
        return UpdateClient(serverAt(base), std::make_shared<CurlHTTPClient>(), UpdateClient::userAgent("2.1.0"));
    }

    testing::LoopbackHTTPServer server_;
    std::mutex mutex_;
    std::string path_, userAgent_, channel_;
};

TEST_F(UpdateClientTest, AsksBelowV1WithItsUserAgentAndGivesTheBody) {
    const auto body = client(server_.baseURL()).get("manifest.json");
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, bytesOf("{\"version\":1}"));
    std::lock_guard lock(mutex_);
    EXPECT_EQ(path_, "/v1/manifest.json");
    EXPECT_EQ(userAgent_, "Vigila/2.1.0");
}

TEST_F(UpdateClientTest, KeepsTheBaseAddressPathAndSetsTheCallersHeaders) {
    // The base ends in a slash, yet the request must arrive as "/api/v1/manifest.json", without a
    // doubled slash. The body "prefixed" is given for that path alone, so it proves the path. The
    // header is sent in lower case and read back as "X-Channel", since header names ignore case.
    const auto body = client(server_.baseURL() + "/api/").get("manifest.json", {{"x-channel", "beta"}});
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, bytesOf("prefixed"));
    std::lock_guard lock(mutex_);
    EXPECT_EQ(channel_, "beta");
}

TEST_F(UpdateClientTest, AnEmptySuccessIsEmptyBytesAndOtherStatusesAreHTTPFailures) {
    // A 204 has no body but is still a success, so the result holds an empty byte list and not an
    // error.
    const auto empty = client(server_.baseURL()).get("empty");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    const std::tuple<const char*, int, const char*> failures[] = {{"missing", 404, "no such file"},
                                                                  {"broken", 500, "try later"}};
    for (const auto& [path, status, body] : failures) {
        const auto answer = client(server_.baseURL()).get(path);
        ASSERT_FALSE(answer) << path;
        // The failure carries both status and body, so callers can still read what the server
        // said.
        EXPECT_EQ(answer.error(), UpdateClient::Failure(UpdateClient::HTTPFailure{status, bytesOf(body)})) << path;
    }
}

TEST(UpdateClient, AServerThatCannotBeReachedIsANetworkFailure) {
    std::string base;
    {
        // The server lives only inside this block. Its address is copied out first, so the client
        // then calls a port where this server no longer listens.
        testing::LoopbackHTTPServer gone;
        gone.start();
        base = gone.baseURL();
    }
    const UpdateClient client(serverAt(base), std::make_shared<CurlHTTPClient>(), UpdateClient::userAgent("1.0"));
    const auto answer = client.get("manifest.json");
    ASSERT_FALSE(answer);
    // Gives null if the failure is of the other kind. The wording comes from the network layer, so
    // the test asks only that there is some.
    const auto* network = std::get_if<UpdateClient::NetworkFailure>(&answer.error());
    ASSERT_NE(network, nullptr);
    EXPECT_FALSE(network->message.empty());
}

TEST(UpdateClient, NamesAMissingVersionWithAQuestionMark) {
    EXPECT_EQ(UpdateClient::userAgent("1.4.0"), "Vigila/1.4.0");
    EXPECT_EQ(UpdateClient::userAgent(""), "Vigila/?");
}

}  // namespace
}  // namespace tolva
