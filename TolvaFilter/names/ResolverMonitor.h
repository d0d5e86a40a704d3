#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "StopSignal.h"
#include "inspection/DNSParser.h"

namespace spdlog {
class logger;
}

namespace tolva {

// The names the system's resolver (systemd-resolved) resolves, from its monitor interface: a
// varlink stream of every query it answers, with the answer's records. With DNS over TLS the
// answers never cross the wire in clear, so this is the only place they can be read. When the
// resolver is not running, the monitor tries again from time to time.
class ResolverMonitor {
public:
    static constexpr std::string_view defaultSocket = "/run/systemd/resolve/io.systemd.Resolve.Monitor";

    using NamesHandler = std::function<void(const std::vector<DNSParser::Mapping>& mappings)>;

    // Starts listening at once, on a thread of its own; `names` gets each answered query's
    // addresses with the name that was asked for. Fails only when the system refuses the thread's
    // stop signal.
    static std::expected<std::unique_ptr<ResolverMonitor>, std::string> start(std::filesystem::path socket,
                                                                              NamesHandler names,
                                                                              double retryInterval = 5);
    ~ResolverMonitor();

    ResolverMonitor(const ResolverMonitor&) = delete;
    ResolverMonitor& operator=(const ResolverMonitor&) = delete;

    // Hands over at once what the resolver has already sent: a program it just answered can
    // connect before the reader's thread has woken, and its flow should carry the name. Cheap
    // when there is nothing (no wait); nothing when the resolver is not connected.
    void catchUp();

    // The addresses of one reply of the subscription (a JSON object), each with the name the
    // program asked for, also when the resolver followed a CNAME with a query of its own. Nothing
    // for a reply that is not a successful answer or cannot be read.
    static std::vector<DNSParser::Mapping> mappingsOf(std::string_view reply);

private:
    ResolverMonitor(std::filesystem::path socket, NamesHandler names, double retryInterval, platform::StopSignal stop);
    void run();
    // Subscribes on a new connection and reads until it ends; false when it could not connect.
    bool follow();
    // Reads what has arrived, without waiting, and hands over each whole reply; false once the
    // connection has ended. Called with `mutex_` held.
    bool drain();

    const std::filesystem::path socket_;
    const NamesHandler names_;
    const double retryInterval_;
    platform::StopSignal stop_;
    std::atomic<bool> connected_ = false;
    std::mutex mutex_;     // the connection, read by the reader and by `catchUp`
    int connection_ = -1;  // under mutex_
    std::string pending_;  // under mutex_: the start of a reply whose end has not come
    const std::shared_ptr<spdlog::logger> log_;
    std::thread reader_;
};

}  // namespace tolva
