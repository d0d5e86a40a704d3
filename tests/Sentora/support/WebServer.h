#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <thread>

namespace sentora::testing {

// Answers every HTTP request on `listener` (its own from then on) with a body of `bodySize`
// bytes, one connection at a time, until it is destroyed.
class WebServer {
public:
    WebServer(int listener, std::size_t bodySize)
        : listener_(listener), bodySize_(bodySize), thread_([this] { serve(); }) {}
    ~WebServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

private:
    void serve() {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            answer(client);
            ::close(client);
        }
    }

    void answer(int client) const {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const auto got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        std::string response = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               std::to_string(bodySize_) + "\r\nConnection: close\r\n\r\n";
        response.append(bodySize_, 'x');
        for (std::size_t sent = 0; sent < response.size();) {
            const auto wrote = ::send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) return;
            sent += static_cast<std::size_t>(wrote);
        }
        ::shutdown(client, SHUT_WR);
        while (::recv(client, buffer, sizeof buffer, 0) > 0) {
        }
    }

    int listener_;
    std::size_t bodySize_;
    std::thread thread_;
};

}  // namespace sentora::testing
