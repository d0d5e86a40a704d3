#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/LoopbackHTTPServer.h"

namespace sentora {

// The maker's server on loopback: the answers a test publishes, and the paths it was asked for.
class ProductServer {
public:
    ProductServer() {
        server_.server().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            asked_.push_back(request.path);
            if (onRequest_) onRequest_(request.path);
            const auto found = answers_.find(request.path);
            if (found == answers_.end()) return void(response.status = 404);
            response.status = found->second.first;
            response.set_content(found->second.second, "application/octet-stream");
        });
        server_.start();
    }

    std::string baseURL() const { return server_.baseURL(); }
    void answer(const std::string& path, const std::string& body, int status = 200) {
        std::lock_guard lock(mutex_);
        answers_[path] = {status, body};
    }
    std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Called on the server's thread with each path asked for.
    void onRequest(std::function<void(const std::string&)> hook) {
        std::lock_guard lock(mutex_);
        onRequest_ = std::move(hook);
    }

private:
    tolva::testing::LoopbackHTTPServer server_;
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> answers_;
    std::vector<std::string> asked_;
    std::function<void(const std::string&)> onRequest_;
};

}  // namespace sentora
