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

class SocketEnds;

// Byte counts and closes of allowed flows from the kernel's connection tracking, with its byte
// accounting turned on. A TCP flow is reported closed as soon as its tracking entry enters
// TIME_WAIT or CLOSE (both ends are done), with the counters read at that moment; a flow whose
// entry is destroyed (UDP's only end) is closed with the final counts the event carries. Open
// flows get statistics from a periodic read of the table. When events were lost (the socket's
// buffer was full) the table is read again, and flows whose entry is gone are closed, so no flow
// is left open that the kernel has forgotten.
//
// Counts are payload, as programs see them. Tracking counts whole packets, so each packet's
// headers come off: exactly for UDP; for TCP, whose headers vary with their options, a closed
// flow takes its socket's own count when `SocketEnds` has it, and otherwise the usual headers of
// Linux peers; an open flow takes headers as large as most, so that its counts never run ahead
// of its final ones.
class ConnectionReports {
public:
    struct Options {
        int receiveBuffer = 8 << 20;
        double statisticsInterval = 10;  // seconds between reads of the whole table
        // A flow younger than this is not closed for missing from the table: its entry may not
        // be confirmed yet.
        double grace = 2;
        std::size_t capacity = 65'536;  // the oldest flow is forgotten beyond this
        // The closed TCP sockets' own counts; none: every TCP count is taken from the packets.
        std::shared_ptr<SocketEnds> socketEnds;
        // Seconds a closed TCP flow waits for its socket's count, which the kernel writes just
        // after tracking sees the last packet.
        double socketEndWait = 0.5;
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
    // sent it. `statistics`: also while it is open. `since`: when it began, in seconds of the
    // steady clock (the kernel's monotonic one), when that was before now.
    void watch(const PacketTuple& original, std::shared_ptr<SourceFlow> flow, bool outbound, bool statistics,
               std::optional<double> since = std::nullopt);

    std::uint64_t lostEvents() const { return lostEvents_.load(); }
    std::size_t watched() const;

    // What the table says of one entry.
    struct Entry {
        std::uint64_t originalBytes = 0;
        std::uint64_t replyBytes = 0;
        std::uint64_t originalPackets = 0;
        std::uint64_t replyPackets = 0;
        bool ended = false;  // TCP in TIME_WAIT or CLOSE

        // The larger of each count.
        void keepLargest(const Entry& other);
    };

    // The payload of `bytes` in `packets` of one direction of the flow `original`: less each
    // packet's IP and transport headers, TCP's as Linux peers usually send them when the flow
    // has closed, and as large as most while it is `open`.
    static std::uint64_t payload(std::uint64_t bytes, std::uint64_t packets, const PacketTuple& original, bool open);

private:
    struct Watched {
        std::shared_ptr<SourceFlow> flow;
        bool outbound = true;
        bool statistics = false;
        double since = 0;
        Entry last;
    };
    using Table = std::unordered_map<PacketTuple, Entry, PacketTupleHash>;
    // A closed TCP flow waiting for its socket's count.
    struct Closing {
        PacketTuple original;
        Watched watched;
        double until = 0;
    };

    ConnectionReports(Options options, FilterLookup filter, mnl_socket* events, mnl_socket* queries,
                      platform::StopSignal stop);
    void run();
    void onEvent(const nlmsghdr* message);
    // Reads the whole table: statistics for open flows, closes for ended or forgotten ones.
    void sweep(bool statistics);
    std::expected<Table, std::string> dump();
    std::optional<Entry> get(const PacketTuple& original);
    std::expected<void, std::string> query(nlmsghdr* request, const std::function<void(const nlmsghdr*)>& each);
    // Reports the flow closed, at once, or once its socket's count is there (reader thread).
    void close(const PacketTuple& original, Watched watched, std::vector<FlowReport>& reports);
    // Reports the waiting flows whose count came, and, with their packets' counts, those that
    // waited long enough.
    void settleClosing(std::vector<FlowReport>& reports);
    FlowReport reportOf(const PacketTuple& original, const Watched& watched, FlowReport::Event event) const;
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
    std::vector<Closing> closing_;  // reader thread only
    const std::shared_ptr<spdlog::logger> log_;
    std::thread reader_;
};

}  // namespace tolva
