/*
 * Each tick asks whether the work queue ran the last probe and whether the reader's count changed,
 * and calls keepAlive_ only when both hold. A stall is logged once, until that path recovers.
 */
#include "daemon/FilterWatchdog.h"

#include <spdlog/spdlog.h>

#include "Log.h"

namespace tolva {

FilterWatchdog::FilterWatchdog(SerialQueue& work, ReaderRounds readerRounds, std::function<void()> keepAlive)
    : work_(work), readerRounds_(std::move(readerRounds)), keepAlive_(std::move(keepAlive)) {}

void FilterWatchdog::tick() {
    // Both are looked at on every tick, so each stall is reported when it begins.
    const bool working = workAnswers();
    const bool reading = readerMoves();
    if (working && reading) keepAlive_();
}

bool FilterWatchdog::workAnswers() {
    // The flag starts true, so the first tick passes. While a probe is unanswered no other is
    // queued, so a stuck queue does not fill with probes.
    if (!answered_->exchange(false)) {
        if (!reportedWork_) platform::logger("filter")->error("the work queue has stopped answering");
        reportedWork_ = true;
        return false;
    }
    reportedWork_ = false;
    // The probe shares ownership of the flag, so it can still run after the watchdog is gone.
    work_.async([answered = answered_] { answered->store(true); });
    return true;
}

bool FilterWatchdog::readerMoves() {
    const auto rounds = readerRounds_ ? readerRounds_() : std::nullopt;
    // A missing count, now or before, passes as movement; only two equal counts in a row, such as
    // 5 and 5, are a stall.
    const bool moved = !rounds || !lastRounds_ || *rounds != *lastRounds_;
    lastRounds_ = rounds;
    if (!moved) {
        if (!reportedReader_) platform::logger("filter")->error("the packet reader has stopped coming round");
        reportedReader_ = true;
        return false;
    }
    reportedReader_ = false;
    return true;
}

}  // namespace tolva
