#include "kernel/InboundCopies.h"

#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/eventfd.h>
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
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) return std::unexpected(std::string("cannot make an event descriptor: ") + std::strerror(errno));
    return std::unique_ptr<InboundCopies>(new InboundCopies(std::move(*log), std::move(filter), wakeFd));
}

InboundCopies::InboundCopies(std::unique_ptr<PacketLog> log, FilterLookup filter, int wakeFd)
    : log_(std::move(log)),
      filter_(std::move(filter)),
      wakeFd_(wakeFd),
      logger_(platform::logger("source")),
      reader_([this] { run(); }) {}

InboundCopies::~InboundCopies() {
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    reader_.join();
    ::close(wakeFd_);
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
    });
    if (lost > 0) {
        logger_->warn(
            "inbound copies lost ({} times so far): the socket's buffer was full, names in those DNS "
            "answers stay unknown",
            log_->lostCopies());
    }
}

void InboundCopies::run() {
    std::array<pollfd, 2> ready{{{log_->fd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
    while (!stopping_) {
        if (::poll(ready.data(), ready.size(), 1000) < 0 && errno != EINTR) {
            logger_->critical("cannot wait for inbound copies: {}", std::strerror(errno));
            return;
        }
        if (ready[0].revents & (POLLIN | POLLERR)) drain();
        streams_.forgetIdle(steadySeconds());
    }
}

}  // namespace tolva
