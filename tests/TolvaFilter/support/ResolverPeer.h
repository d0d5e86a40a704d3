#pragma once

// The resolver's end of a monitor connection, driven by the caller: it listens on a socket path,
// takes the monitor's connection and its subscription, and sends replies when told.

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolva::testing {

// A stream socket listening on `path`, or -1.
inline int listeningUnixSocket(const std::filesystem::path& path, int backlog = 4) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class ResolverPeer {
public:
    explicit ResolverPeer(const std::filesystem::path& path) : listener_(listeningUnixSocket(path)) {}
    ~ResolverPeer() {
        if (connection_ >= 0) ::close(connection_);
        if (listener_ >= 0) ::close(listener_);
    }
    ResolverPeer(const ResolverPeer&) = delete;
    ResolverPeer& operator=(const ResolverPeer&) = delete;

    // Waits (at most 5 s) for the monitor to connect and subscribe; its request, or nothing.
    std::optional<std::string> acceptSubscription() {
        pollfd connecting{listener_, POLLIN, 0};
        if (listener_ < 0 || ::poll(&connecting, 1, 5000) != 1) return std::nullopt;
        connection_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        std::string request;
        for (char c; ::recv(connection_, &c, 1, 0) == 1;) {
            if (c == '\0') return request;
            request.push_back(c);
        }
        return std::nullopt;
    }

    // Sends one reply with its closing NUL; false when it did not all go.
    bool send(std::string_view reply) {
        std::string message(reply);
        message.push_back('\0');
        return ::send(connection_, message.data(), message.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(message.size());
    }

private:
    int listener_ = -1;
    int connection_ = -1;
};

}  // namespace tolva::testing
