/*
 * Runs a thread that waits for copied packets and passes each to the stream table, which hands the
 * bytes of watched flows to the filter. Other threads register flows through `watch` and may call
 * `drain` themselves to catch up at once. The filter is looked up once per drain; without one, the
 * copies are still taken off the log and counted.
 */
#include "kernel/InboundCopies.h"

#include <poll.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "Log.h"

namespace tolva {
namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::expected<std::unique_ptr<InboundCopies>, std::string> InboundCopies::start(const PacketLog::Options& options,
                                                                                FilterLookup filter) {
    auto log = PacketLog::open(options);
    if (!log) return std::unexpected(log.error());
    auto stop = platform::StopSignal::make();
    if (!stop) return std::unexpected("cannot make an event descriptor: " + stop.error().message());
    return std::unique_ptr<InboundCopies>(new InboundCopies(std::move(*log), std::move(filter), std::move(*stop)));
}

// The thread starts in the initializer of `reader_`, the last member declared, so all that `run`
// uses is built before it.
InboundCopies::InboundCopies(std::unique_ptr<PacketLog> log, FilterLookup filter, platform::StopSignal stop)
    : log_(std::move(log)),
      filter_(std::move(filter)),
      stop_(std::move(stop)),
      logger_(platform::logger("source")),
      reader_([this] { run(); }) {}

InboundCopies::~InboundCopies() {
    // The signal must be raised before the join, which would otherwise wait for a loop that has no
    // reason to end.
    stop_.raise();
    reader_.join();
}

void InboundCopies::watch(const PacketTuple& inbound, std::shared_ptr<SourceFlow> flow) {
    streams_.watch(inbound, std::move(flow), steadySeconds());
}

void InboundCopies::drain() {
    const auto filter = filter_();
    const double now = steadySeconds();
    const auto lost = log_->drain([&](std::span<const std::uint8_t> packet) {
        if (filter && streams_.copied(packet, now, *filter)) {
            logger_->warn("the filter asked to drop inbound data it only reads from copies; it passes");
        }
        // Counted after the filter has returned, with release order paired with the acquire in
        // `copiesRead`: a thread that sees the count also sees what the filter did with that copy.
        read_.fetch_add(1, std::memory_order_release);
    });
    if (lost > 0) {
        logger_->warn(
            "inbound copies lost ({} times so far): the socket's buffer was full, names in those DNS "
            "answers stay unknown",
            log_->lostCopies());
    }
}

void InboundCopies::run() {
    std::array<pollfd, 2> ready{{{log_->fd(), POLLIN, 0}, stop_.pollEntry()}};
    while (!stop_.raised()) {
        // The wait ends after a second even with no copies, so that idle streams are still
        // forgotten.
        if (::poll(ready.data(), ready.size(), 1000) < 0 && errno != EINTR) {
            logger_->critical("cannot wait for inbound copies: {}", std::strerror(errno));
            return;
        }
        if (ready[0].revents & (POLLIN | POLLERR)) drain();
        streams_.forgetIdle(steadySeconds());
    }
}

}  // namespace tolva
