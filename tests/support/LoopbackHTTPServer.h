#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace tolva::testing {

// A real HTTP server on 127.0.0.1 and a free port, serving the handlers a test registers on
// `server()` before calling `start()`. Stopped and joined when destroyed.
class LoopbackHTTPServer {
public:
    LoopbackHTTPServer() = default;
    LoopbackHTTPServer(const LoopbackHTTPServer&) = delete;
    LoopbackHTTPServer& operator=(const LoopbackHTTPServer&) = delete;
    ~LoopbackHTTPServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    httplib::Server& server() { return server_; }

    // Binds, starts serving on a thread and waits until the server accepts connections.
    void start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() only reaches a server whose accept loop runs.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    int port() const { return port_; }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace tolva::testing
