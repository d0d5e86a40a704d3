#pragma once

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "StopSignal.h"
#include "kernel/InboundStreams.h"
#include "kernel/PacketLog.h"

namespace spdlog {
class logger;
}

namespace tolva {

// Reads the inbound bytes of flows whose verdict asked for them (DNS answers) from copies the
// kernel's log target makes of them, on a thread of its own. The flow source drains the copies
// too before it hands over a new flow, so an answer copied before a connect is read before the
// connect is decided.
class InboundCopies {
public:
    using FilterLookup = std::function<std::shared_ptr<FlowSource::Delegate>()>;

    static std::expected<std::unique_ptr<InboundCopies>, std::string> start(const PacketLog::Options& options,
                                                                            FilterLookup filter);
    ~InboundCopies();

    InboundCopies(const InboundCopies&) = delete;
    InboundCopies& operator=(const InboundCopies&) = delete;

    // Reads the packets named by `inbound` (as they travel to this machine) for `flow`.
    void watch(const PacketTuple& inbound, std::shared_ptr<SourceFlow> flow);
    // Reads every copy that waits now, on the calling thread.
    void drain();

    // How many copies were read so far (each once it was handled).
    std::uint64_t copiesRead() const { return read_.load(std::memory_order_acquire); }
    // How often copies were lost because the socket's buffer was full.
    std::uint64_t lostCopies() const { return log_->lostCopies(); }
    std::size_t watched() const { return streams_.watched(); }

private:
    InboundCopies(std::unique_ptr<PacketLog> log, FilterLookup filter, platform::StopSignal stop);
    void run();

    std::unique_ptr<PacketLog> log_;
    std::atomic<std::uint64_t> read_ = 0;
    const FilterLookup filter_;
    InboundStreams streams_;
    platform::StopSignal stop_;
    const std::shared_ptr<spdlog::logger> logger_;
    std::thread reader_;
};

}  // namespace tolva
