#pragma once

// Peers and a stand-in filter for the kernel flow source's tests: TCP servers that answer one
// HTTP line and count connections, UDP sockets on the server side, clients that connect with a
// bounded wait, and a delegate that answers by the remote port.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "source/FlowSource.h"
#include "support/NamespacePair.h"
#include "support/QuietDelegate.h"

namespace tolva::testing {

inline sockaddr_storage socketAddress(const std::string& host, std::uint16_t port) {
    sockaddr_storage address{};
    if (host.find(':') != std::string::npos) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        ::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        ::inet_pton(AF_INET, host.c_str(), &v4->sin_addr);
    }
    return address;
}

inline socklen_t addressLength(const sockaddr_storage& address) {
    return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

// A socket of the server side bound to every address (IPv4 and IPv6) on `port`.
inline int boundServerSocket(NamespacePair& pair, int type, std::uint16_t port) {
    const int fd = pair.serverSocket(AF_INET6, type);
    const int off = 0, on = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    auto address = socketAddress("::", port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in6)) != 0) return -1;
    return fd;
}

// Reads `fd` until its peer closes or the read fails: 0 at an orderly close, else the errno.
inline int readUntilClosed(int fd) {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
    }
    return got == 0 ? 0 : errno;
}

// TCP listeners in the server namespace that count the connections they accept and answer each
// with a short HTTP reply.
class CountingServer {
public:
    CountingServer(NamespacePair& pair, const std::vector<std::uint16_t>& ports) {
        ::pipe2(wake_, O_CLOEXEC);
        for (auto port : ports) {
            const int fd = boundServerSocket(pair, SOCK_STREAM, port);
            ::listen(fd, 256);
            listeners_[fd] = port;
            accepted_[port] = 0;
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~CountingServer() {
        ::write(wake_[1], "x", 1);
        thread_.join();
        for (const auto& [fd, port] : listeners_) ::close(fd);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    int accepted(std::uint16_t port) {
        std::lock_guard lock(mutex_);
        return accepted_[port];
    }

private:
    void serve() {
        std::vector<pollfd> fds{{wake_[0], POLLIN, 0}};
        for (const auto& [fd, port] : listeners_) fds.push_back({fd, POLLIN, 0});
        while (::poll(fds.data(), fds.size(), -1) >= 0 && !(fds[0].revents & POLLIN)) {
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                const int client = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) continue;
                {
                    std::lock_guard lock(mutex_);
                    ++accepted_[listeners_[fds[i].fd]];
                }
                const char reply[] = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
                ::send(client, reply, sizeof reply - 1, MSG_NOSIGNAL);
                ::shutdown(client, SHUT_WR);
                ::close(client);
            }
        }
    }

    int wake_[2] = {-1, -1};
    std::map<int, std::uint16_t> listeners_;
    std::mutex mutex_;
    std::map<std::uint16_t, int> accepted_;
    std::thread thread_;
};

// A thread that listens on the bound socket `listener` (its own from then on) and gives each of
// up to `connections` clients to `serve`, which closes it; it stops when the listener is shut down.
class ServingThread {
public:
    ServingThread(int listener, std::size_t connections, std::function<void(int client)> serve) : listener_(listener) {
        ::listen(listener_, 8);
        thread_ = std::thread([this, connections, serve = std::move(serve)] {
            for (std::size_t served = 0; served < connections; ++served) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) return;
                serve(client);
            }
        });
    }
    ~ServingThread() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;

private:
    int listener_;
    std::thread thread_;
};

// A server on the bound socket `listener` (its own from then on) that takes `receive` bytes from
// one client, answers with `send` bytes and closes once the client has.
class ExchangeServer {
public:
    ExchangeServer(int listener, std::size_t receive, std::size_t send)
        : serving_(listener, 1, [receive, send](int client) {
              std::vector<char> buffer(65536);
              std::size_t got = 0;
              while (got < receive) {
                  const auto read = ::recv(client, buffer.data(), buffer.size(), 0);
                  if (read <= 0) break;
                  got += static_cast<std::size_t>(read);
              }
              const std::string answer(send, 'a');
              ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
              readUntilClosed(client);
              ::close(client);
          }) {}

private:
    ServingThread serving_;
};

// Connects from the calling thread's namespace; 0 when connected, else the errno, ETIMEDOUT
// when nothing happened within `wait`. The socket is returned in `kept` when asked for.
inline int connectWithin(const std::string& host, std::uint16_t port, std::chrono::milliseconds wait,
                         int* kept = nullptr) {
    const auto address = socketAddress(host, port);
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int error = 0;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), addressLength(address)) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, static_cast<int>(wait.count())) == 1) {
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            } else {
                error = ETIMEDOUT;
            }
        }
    }
    if (kept) {
        *kept = fd;
    } else {
        ::close(fd);
    }
    return error;
}

// A TCP listener in the server namespace that resets each connection once its first byte has
// come: the client's connection tracker keeps the closed entry a while, and takes the next SYN
// from the same ports for that old connection's rather than a new one. (A reset right at the
// accept can reach the client before its connect() returns, which then fails.)
class ResettingServer {
public:
    ResettingServer(NamespacePair& pair, std::uint16_t port)
        : serving_(boundServerSocket(pair, SOCK_STREAM, port), SIZE_MAX, [](int client) {
              const timeval wait{5, 0};
              ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
              char byte = 0;
              ::recv(client, &byte, 1, 0);
              const linger reset{1, 0};
              ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
              ::close(client);
          }) {}

private:
    ServingThread serving_;
};

// Connects to an IPv4 `host` from local port `clientPort` of the calling thread's namespace, then
// closes with a reset, so that no time-wait keeps the port from the next connect. The reset waits
// until the server has taken the connection: its reply read to the end (a CountingServer's), or
// with `untilReset`, a byte sent and the server's own reset come (a ResettingServer's). A reset
// straight after the connect can reach the server before the handshake's last ACK (which leaves
// from another CPU, or is lost on a loaded machine and sent again) and cancel the connection
// before the server accepts it. 0 when all went so, else the errno of the step that failed.
inline int connectFromPort(const std::string& host, std::uint16_t port, std::uint16_t clientPort,
                           bool untilReset = false) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Ceilings on the connect and the read, against a hang.
    const timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(clientPort);
    const auto address = socketAddress(host, port);
    int error = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), addressLength(address)) != 0) {
        error = errno;
    } else if (!untilReset) {
        error = readUntilClosed(fd);
    } else {
        char byte = 'x';
        if (::send(fd, &byte, 1, MSG_NOSIGNAL) != 1) {
            error = errno;
        } else if (::recv(fd, &byte, 1, 0) >= 0) {
            error = EPROTO;  // bytes or an orderly close, not the reset
        } else if (errno != ECONNRESET) {
            error = errno;
        }
    }
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);
    return error;
}

// A connected UDP socket of the calling thread's namespace.
inline int udpClient(const std::string& host, std::uint16_t port) {
    const auto address = socketAddress(host, port);
    const int fd = ::socket(address.ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), addressLength(address));
    const timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

// Datagrams that arrive on `fd` within `wait`, up to `count`.
inline std::vector<std::string> receiveDatagrams(int fd, std::size_t count, std::chrono::milliseconds wait) {
    std::vector<std::string> received;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (received.size() < count) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) break;
        char buffer[512];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got >= 0) received.emplace_back(buffer, static_cast<std::size_t>(got));
    }
    return received;
}

// Rules of ours in the calling thread's namespace, as iptables-save lists them.
inline int ruleLinesNaming(const std::string& chain) {
    int lines = 0;
    for (const auto* tool : {"/usr/sbin/iptables-nft-save", "/usr/sbin/ip6tables-nft-save"}) {
        auto saved = platform::runCommand({tool});
        if (!saved) return -1;
        for (std::size_t at = saved->output.find(chain); at != std::string::npos;
             at = saved->output.find(chain, at + 1)) {
            ++lines;
        }
    }
    return lines;
}

// Answers each new flow by its remote port (allow when the port has no answer), keeps every
// flow it was given and can wait for them.
class PortDelegate final : public QuietDelegate {
public:
    explicit PortDelegate(std::map<std::uint16_t, NewFlowVerdict> answers) : answers_(std::move(answers)) {}

    NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) override {
        std::lock_guard lock(mutex_);
        flows_.push_back(flow);
        changed_.notify_all();
        const auto port = flow->description().remoteEndpoint->port;
        const auto answer = answers_.find(port);
        return answer == answers_.end() ? NewFlowVerdict::allow() : answer->second;
    }

    // Answers the flows to `port` that come from now on with `verdict`.
    void setAnswer(std::uint16_t port, NewFlowVerdict verdict) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(port, std::move(verdict));
    }

    // The flows given so far for `port`, after waiting (bounded) until there are `count`.
    std::vector<std::shared_ptr<SourceFlow>> flowsTo(std::uint16_t port, std::size_t count = 1) {
        std::unique_lock lock(mutex_);
        std::vector<std::shared_ptr<SourceFlow>> found;
        changed_.wait_for(lock, std::chrono::seconds(5), [&] {
            found.clear();
            for (const auto& flow : flows_) {
                if (flow->description().remoteEndpoint->port == port) found.push_back(flow);
            }
            return found.size() >= count;
        });
        return found;
    }

private:
    std::map<std::uint16_t, NewFlowVerdict> answers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<SourceFlow>> flows_;
};

}  // namespace tolva::testing
