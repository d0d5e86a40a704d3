// Plays the application against a filter, from a process and program of its own:
//
//   filter-test-app <socket> <filter program>
//
// It connects at once and then follows commands on its standard input, one per line:
//   register                 registerWithReply:, prints "registered 1" or "registered 0"
//   rules|settings|shields <file>   pushes the file's bytes with that call, prints "sent <call>"
//   default allow|deny       setDefaultAction:, prints "sent default"
//   snapshot                 snapshotWithReply:, prints "snapshot <reply>"
//   status                   statusWithReply:, prints "status <reply>"
//   answer <file>            the bytes to answer every later ask:reply: with, prints "answer set"
//   hold                     leaves every later ask:reply: unanswered, prints "holding"
//   release <file>           answers the asks held so far with the file's bytes, prints
//                            "released <count>"
//   connect <address> <port> a TCP connect of its own, prints "connected <errno>" (0: it connected)
// What the filter sends is printed as "events <payload>" and "ask <payload>"; the end of the
// connection as "invalidated". It exits when its standard input closes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "LinkConnection.h"
#include "NonDumpable.h"
#include "link/FilterClientProtocol.h"
#include "link/FilterServiceProtocol.h"

namespace {

using tolva::FilterClientProtocol;
using tolva::FilterServiceProtocol;
using Bytes = std::vector<std::uint8_t>;

void say(const std::string& line) {
    static std::mutex output;
    std::lock_guard lock(output);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class App final : public FilterClientProtocol {
public:
    void flowEvents(Bytes events) override { say("events " + text(events)); }
    void eventsLost(Bytes count) override { say("lost " + text(count)); }
    void ask(Bytes request, Reply<Bytes> reply) override {
        std::unique_lock lock(mutex_);
        if (!answer_) {
            held_.push_back(std::move(reply));
            lock.unlock();
            // Said once held: a release sent after this line answers it.
            say("ask " + text(request));
            return;
        }
        const auto answer = *answer_;
        lock.unlock();
        say("ask " + text(request));
        reply(answer);
    }
    void setAnswer(std::optional<Bytes> answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    std::size_t release(const Bytes& answer) {
        std::vector<Reply<Bytes>> held;
        {
            std::lock_guard lock(mutex_);
            held.swap(held_);
        }
        for (auto& reply : held) reply(answer);
        return held.size();
    }

private:
    std::mutex mutex_;
    std::optional<Bytes> answer_ = Bytes{};
    std::vector<Reply<Bytes>> held_;
};

// 0 once connected to `address` (IPv4 or IPv6) and `port`, else the errno; ETIMEDOUT after 5 s.
int connectTo(const std::string& address, int port) {
    sockaddr_storage remote{};
    socklen_t length = sizeof(sockaddr_in);
    auto* v4 = reinterpret_cast<sockaddr_in*>(&remote);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&remote);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<std::uint16_t>(port));
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<std::uint16_t>(port));
        length = sizeof(sockaddr_in6);
    } else {
        return EINVAL;
    }
    const int fd = socket(remote.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    int error = 0;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&remote), length) != 0) {
        error = errno;
        pollfd ready{fd, POLLOUT, 0};
        if (error == EINPROGRESS) {
            error = poll(&ready, 1, 5000) == 1 ? 0 : ETIMEDOUT;
            socklen_t size = sizeof error;
            if (error == 0) getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        }
    }
    close(fd);
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: filter-test-app <socket> <filter program>\n", stderr);
        return 2;
    }
    // As the application does: the filter must still see who it is.
    if (!tolva::platform::makeNonDumpable()) return 2;
    auto app = std::make_shared<App>();
    auto connection = tolva::platform::LinkConnection::toSocket(argv[1]);
    connection->setPeerRequirement(tolva::platform::PeerRequirement(argv[2], getuid()));
    FilterClientProtocol::exportObject(*connection, app);
    connection->setInvalidationHandler([] { say("invalidated"); });
    connection->resume();
    FilterServiceProtocol::Proxy filter(connection,
                                        [](const tolva::platform::LinkError& error) { say("error " + error.message); });

    std::string line;
    while (std::getline(std::cin, line)) {
        const auto space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        if (command == "register") {
            filter.registerWithReply([](bool healthy) { say(std::string("registered ") + (healthy ? "1" : "0")); });
        } else if (command == "rules") {
            filter.rulesDidChange(fileBytes(argument));
            say("sent rules");
        } else if (command == "settings") {
            filter.settingsDidChange(fileBytes(argument));
            say("sent settings");
        } else if (command == "shields") {
            filter.shieldsDidChange(fileBytes(argument));
            say("sent shields");
        } else if (command == "default") {
            filter.setDefaultAction(argument == "allow");
            say("sent default");
        } else if (command == "snapshot") {
            filter.snapshotWithReply([](Bytes snapshot) { say("snapshot " + text(snapshot)); });
        } else if (command == "status") {
            filter.statusWithReply([](Bytes status) { say("status " + text(status)); });
        } else if (command == "answer") {
            app->setAnswer(fileBytes(argument));
            say("answer set");
        } else if (command == "hold") {
            app->setAnswer(std::nullopt);
            say("holding");
        } else if (command == "release") {
            say("released " + std::to_string(app->release(fileBytes(argument))));
        } else if (command == "connect") {
            const auto gap = argument.find(' ');
            const auto port = gap == std::string::npos ? 0 : std::atoi(argument.c_str() + gap + 1);
            say("connected " + std::to_string(connectTo(argument.substr(0, gap), port)));
        } else {
            say("unknown " + command);
        }
    }
    _exit(0);
}
