#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "StopSignal.h"
#include "kernel/PacketTuple.h"
#include "source/FlowSource.h"

struct mnl_socket;
struct nlmsghdr;

namespace spdlog {
class logger;
}

namespace tolva {

// Byte counts and closes of allowed flows from the kernel's connection tracking, with its byte
// accounting turned on. A TCP flow is reported closed as soon as its tracking entry enters
// TIME_WAIT or CLOSE (both ends are done), with the counters read at that moment; a flow whose
// entry is destroyed (UDP's only end) is closed with the final counts the event carries. Open
// flows get statistics from a periodic read of the table. When events were lost (the socket's
// buffer was full) the table is read again, and flows whose entry is gone are closed, so no flow
// is left open that the kernel has forgotten. Counts include the IP and TCP/UDP headers.
class ConnectionReports {
public:
    struct Options {
        int receiveBuffer = 8 << 20;
        double statisticsInterval = 10;  // seconds between reads of the whole table
        // A flow younger than this is not closed for missing from the table: its entry may not
        // be confirmed yet.
        double grace = 2;
        std::size_t capacity = 65'536;  // the oldest flow is forgotten beyond this
    };
    using FilterLookup = std::function<std::shared_ptr<FlowSource::Delegate>()>;

    // Turns byte accounting on for new entries and starts listening, in the caller's network
    // namespace.
    static std::expected<std::unique_ptr<ConnectionReports>, std::string> start(const Options& options,
                                                                                FilterLookup filter);
    ~ConnectionReports();

    ConnectionReports(const ConnectionReports&) = delete;
    ConnectionReports& operator=(const ConnectionReports&) = delete;

    // Reports on `flow`, whose first packet travelled as `original`; `outbound` when this machine
    // sent it. `statistics`: also while it is open.
    void watch(const PacketTuple& original, std::shared_ptr<SourceFlow> flow, bool outbound, bool statistics);

    std::uint64_t lostEvents() const { return lostEvents_.load(); }
    std::size_t watched() const;

    // What the table says of one entry.
    struct Entry {
        std::uint64_t originalBytes = 0;
        std::uint64_t replyBytes = 0;
        bool ended = false;  // TCP in TIME_WAIT or CLOSE
    };

private:
    struct Watched {
        std::shared_ptr<SourceFlow> flow;
        bool outbound = true;
        bool statistics = false;
        double since = 0;
        Entry last;
    };
    using Table = std::unordered_map<PacketTuple, Entry, PacketTupleHash>;

    ConnectionReports(Options options, FilterLookup filter, mnl_socket* events, mnl_socket* queries,
                      platform::StopSignal stop);
    void run();
    void onEvent(const nlmsghdr* message);
    // Reads the whole table: statistics for open flows, closes for ended or forgotten ones.
    void sweep(bool statistics);
    std::expected<Table, std::string> dump();
    std::optional<Entry> get(const PacketTuple& original);
    std::expected<void, std::string> query(nlmsghdr* request, const std::function<void(const nlmsghdr*)>& each);
    FlowReport reportOf(const Watched& watched, FlowReport::Event event) const;
    void deliver(const std::vector<FlowReport>& reports);

    const Options options_;
    const FilterLookup filter_;
    mnl_socket* events_;
    mnl_socket* queries_;
    platform::StopSignal stop_;
    std::uint32_t sequence_ = 1;
    std::atomic<std::uint64_t> lostEvents_ = 0;
    mutable std::mutex mutex_;  // guards watched_
    std::unordered_map<PacketTuple, Watched, PacketTupleHash> watched_;
    const std::shared_ptr<spdlog::logger> log_;
    std::thread reader_;
};

}  // namespace tolva
