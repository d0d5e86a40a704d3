#pragma once

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "LinkFrame.h"
#include "link/RemotePeer.h"

namespace sentora {

// A filter socket driven byte by byte: the test binds it, some process listens on it (this one,
// or a child whose credentials the client then sees), and the test accepts, admits, answers the
// registration and writes whatever bytes it likes.
class RawFilterSocket {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit RawFilterSocket(const std::filesystem::path& path)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawFilterSocket() {
        closeClient();
        ::close(fd_);
    }
    RawFilterSocket(const RawFilterSocket&) = delete;
    RawFilterSocket& operator=(const RawFilterSocket&) = delete;

    // Listens from this process. (A child may call listen() on fd() instead: the client then sees
    // the child as the filter.)
    bool listen() { return bound_ && ::listen(fd_, 8) == 0; }
    int fd() const { return fd_; }

    // Accepts the next client, admits it and answers its registration with `healthy`; false when
    // no client comes, or it goes before it registers.
    bool acceptAndRegister(bool healthy = true) {
        closeClient();
        pollfd incoming{fd_, POLLIN, 0};
        if (::poll(&incoming, 1, 30'000) <= 0) return false;
        client_ = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client_ < 0 || !write(*tolva::platform::LinkFrame::admission().encoded())) return false;
        const auto call = readFrame();
        if (!call || call->kind != tolva::platform::LinkFrame::Kind::call) return false;
        return write(
            *tolva::platform::LinkFrame::reply(call->callId, tolva::RemotePeer::flagPayload(healthy)).encoded());
    }
    bool write(const Bytes& bytes) const {
        for (std::size_t done = 0; done < bytes.size();) {
            const auto n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    void closeClient() {
        if (client_ >= 0) ::close(client_);
        client_ = -1;
    }

    // What a child process that stands for the filter does, with system calls alone: listens on
    // `fd` when `listenFirst` and says so with a byte on `readyFd`, then accepts one client,
    // admits it, answers its first call (the registration, call 1) with `reply`, and stays until
    // `stayFd` reaches its end. The exit status says how far it got: 0 served, 1 nothing
    // accepted, 2 the client went before registering.
    static int serveInChild(int fd, bool listenFirst, int readyFd, int stayFd, const Bytes& admission,
                            const Bytes& reply) {
        if (listenFirst && ::listen(fd, 8) != 0) return 1;
        const std::uint8_t ready = 1;
        if (::write(readyFd, &ready, 1) != 1) return 1;
        const int client = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return 1;
        if (::send(client, admission.data(), admission.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(admission.size())) {
            return 2;
        }
        std::uint8_t call[256];
        if (::read(client, call, sizeof call) <= 0) return 2;
        if (::send(client, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size())) return 2;
        while (::read(stayFd, call, sizeof call) > 0) {
        }
        return 0;
    }
    static Bytes admissionFrame() { return frame(tolva::platform::LinkFrame::admission()); }
    static Bytes registrationReply(bool healthy) {
        return frame(tolva::platform::LinkFrame::reply(1, tolva::RemotePeer::flagPayload(healthy)));
    }

    // A whole frame as it goes on the socket.
    static Bytes frame(const tolva::platform::LinkFrame& frame) { return *frame.encoded(); }
    static Bytes eventsFrame(const Bytes& payload) {
        return frame(tolva::platform::LinkFrame::message("flowEvents:", payload));
    }

private:
    std::optional<tolva::platform::LinkFrame> readFrame() const {
        Bytes prefix(tolva::platform::LinkFrame::lengthPrefixSize);
        if (!readExactly(prefix)) return std::nullopt;
        Bytes body(tolva::platform::LinkFrame::bodyLength(std::span<const std::uint8_t, 4>(prefix.data(), 4)));
        if (!readExactly(body)) return std::nullopt;
        auto decoded = tolva::platform::LinkFrame::decode(body);
        return decoded ? std::optional(*decoded) : std::nullopt;
    }
    bool readExactly(Bytes& into) const {
        for (std::size_t done = 0; done < into.size();) {
            pollfd readable{client_, POLLIN, 0};
            if (::poll(&readable, 1, 30'000) <= 0) return false;
            const auto n = ::read(client_, into.data() + done, into.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    int fd_;
    bool bound_ = false;
    int client_ = -1;
};

}  // namespace sentora
