#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/SerialQueue.h"

namespace tolva {

// Feeds the service manager's watchdog only while both of the filter's paths keep running: the
// work queue (prompts and pushes) and the packet path (the source's reader, which decides new
// flows). Each tick sends the keep-alive when the queue has run the previous tick's probe and
// the reader has come round since the previous tick, and queues a new probe. A stuck queue, or
// a reader stuck on one packet, thus stops the keep-alives, and the service manager restarts the
// daemon.
class FilterWatchdog {
public:
    // How often the reader has come round (FlowSource::readerRounds); nothing: no reader to watch.
    using ReaderRounds = std::function<std::optional<std::uint64_t>()>;

    FilterWatchdog(SerialQueue& work, ReaderRounds readerRounds, std::function<void()> keepAlive);

    void tick();

private:
    bool workAnswers();
    bool readerMoves();

    SerialQueue& work_;
    ReaderRounds readerRounds_;
    std::function<void()> keepAlive_;
    std::shared_ptr<std::atomic<bool>> answered_ = std::make_shared<std::atomic<bool>>(true);
    std::optional<std::uint64_t> lastRounds_;
    bool reportedWork_ = false;
    bool reportedReader_ = false;
};

}  // namespace tolva
