#pragma once

#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <expected>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "LoopbackListeners.h"
#include "foundation/URL.h"
#include "http/CurlHTTPClient.h"
#include "support/Gate.h"
#include "support/LoopbackHTTPServer.h"

namespace tolva::testing {

// A local model server as the client meets it: its paths and wire format on a free loopback
// port. Configure it, then start it; it notes what it was asked.
class FakeModelServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };
    enum class StreamEnd { finished, stalls, drops };

    Answer version{200, R"({"version":"0.20.0"})"};
    Answer tags{200, R"({"models":[{"name":"gemma4:e2b","model":"gemma4:e2b","size":7200000000}]})"};
    Answer chat{200, R"({"model":"gemma4:e2b","message":{"role":"assistant","content":"Fine."},"done":true})"};
    bool versionStalls = false;
    bool chatStalls = false;
    bool chatTrickles = false;  // the reply a byte at a time, 50 ms apart
    int pullStatus = 200;
    std::vector<std::string> pullLines;  // written as they stand, breaks included
    StreamEnd pullEnd = StreamEnd::finished;

    FakeModelServer() {
        auto& server = http_.server();
        server.Get("/api/version", [this](const httplib::Request& request, httplib::Response& response) {
            if (versionStalls) gate_.wait();
            answer(request, response, version);
        });
        server.Get("/api/tags", [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response, tags);
        });
        server.Post("/api/chat", [this](const httplib::Request& request, httplib::Response& response) {
            if (chatStalls) gate_.wait();
            if (!chatTrickles) return answer(request, response, nextChat());
            note(request);
            response.set_chunked_content_provider(
                "application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                    for (const char byte : chat.body) {
                        if (!sink.write(&byte, 1) || gate_.wait(std::chrono::milliseconds(50))) return false;
                    }
                    sink.done();
                    return true;
                });
        });
        server.Post("/api/pull", [this](const httplib::Request& request, httplib::Response& response) {
            note(request);
            response.status = pullStatus;
            if (pullStatus != 200) return response.set_content(R"({"error":"not found"})", "application/json");
            response.set_chunked_content_provider("application/x-ndjson", [this](std::size_t, httplib::DataSink& sink) {
                for (const auto& line : pullLines) sink.write(line.data(), line.size());
                if (pullEnd == StreamEnd::stalls) gate_.wait();
                if (pullEnd != StreamEnd::finished) return false;  // the connection is cut
                sink.done();
                return true;
            });
        });
    }
    ~FakeModelServer() { gate_.open(); }

    void start() { http_.start(); }
    void stop() { http_.server().stop(); }
    URL baseURL() const { return *URL::parse(http_.baseURL()); }
    std::uint16_t port() const { return static_cast<std::uint16_t>(http_.port()); }

    // Answers for the next chats, in order, before `chat` answers the rest; safe while it serves.
    void queueChats(std::vector<Answer> answers) {
        std::lock_guard lock(mutex_);
        chatQueue_.insert(chatQueue_.end(), answers.begin(), answers.end());
    }

    // The paths asked for, in order, and the last body and content type sent to each.
    std::vector<std::string> paths() const {
        std::lock_guard lock(mutex_);
        return paths_;
    }
    std::pair<std::string, std::string> lastRequest(const std::string& path) const {
        std::lock_guard lock(mutex_);
        return lastRequests_.at(path);
    }

private:
    Answer nextChat() {
        std::lock_guard lock(mutex_);
        if (chatQueue_.empty()) return chat;
        Answer next = chatQueue_.front();
        chatQueue_.erase(chatQueue_.begin());
        return next;
    }
    void note(const httplib::Request& request) {
        std::lock_guard lock(mutex_);
        paths_.push_back(request.path);
        lastRequests_[request.path] = {request.body, request.get_header_value("Content-Type")};
    }
    void answer(const httplib::Request& request, httplib::Response& response, const Answer& given) {
        note(request);
        response.status = given.status;
        response.set_content(given.body, "application/json");
    }

    Gate gate_;
    mutable std::mutex mutex_;
    std::vector<std::string> paths_;
    std::vector<Answer> chatQueue_;
    std::map<std::string, std::pair<std::string, std::string>> lastRequests_;
    // Last, so it goes first: its threads are joined before the records its handlers write.
    LoopbackHTTPServer http_;
};

// The real HTTP client with every time-out cut short, so silent servers are met in a test's
// time; the time-outs the model client asked for are noted.
class ShortTimeouts final : public HTTPClient {
public:
    explicit ShortTimeouts(std::chrono::milliseconds longest = std::chrono::milliseconds(300)) : longest_(longest) {}

    std::expected<HTTPResponse, HTTPError> send(const HTTPClientRequest& request) override {
        return curl_.send(shortened(request));
    }
    std::expected<void, HTTPError> stream(const HTTPClientRequest& request, HTTPStreamReceiver& receiver) override {
        return curl_.stream(shortened(request), receiver);
    }

    std::vector<std::pair<std::string, std::chrono::milliseconds>> asked() const {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    HTTPClientRequest shortened(const HTTPClientRequest& request) {
        {
            std::lock_guard lock(mutex_);
            asked_.emplace_back(request.url.path(), request.timeout);
        }
        HTTPClientRequest copy = request;
        copy.timeout = std::min(request.timeout, longest_);
        if (copy.deadline) copy.deadline = std::min(*copy.deadline, longest_);
        return copy;
    }

    CurlHTTPClient curl_;
    std::chrono::milliseconds longest_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::chrono::milliseconds>> asked_;
};

struct FakeListeners final : platform::LoopbackListeners {
    std::expected<std::vector<uid_t>, int> answer = std::vector<uid_t>{::geteuid()};
    mutable std::vector<std::uint16_t> askedPorts;

    std::expected<std::vector<uid_t>, int> owners(std::uint16_t port) const override {
        askedPorts.push_back(port);
        return answer;
    }
};

}  // namespace tolva::testing
