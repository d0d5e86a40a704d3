/*
 * A mutex-guarded queue feeds one worker thread, which takes it whole and sends with the mutex
 * released, so callers can queue meanwhile.
 */
#include "kernel/VerdictSender.h"

#include <utility>

namespace tolva {

VerdictSender::VerdictSender(Send send) : send_(std::move(send)), thread_([this] { run(); }) {}

VerdictSender::~VerdictSender() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_one();
    thread_.join();
}

void VerdictSender::send(const Verdict& verdict, bool later) {
    std::unique_lock lock(mutex_);
    if (!later && waiting_.empty() && !sending_) {
        lock.unlock();
        send_(verdict);
        return;
    }
    waiting_.push_back(verdict);
    // A busy worker checks the queue again before it sleeps, so it needs no wake-up.
    const bool wake = waiting_.size() == 1 && !sending_;
    lock.unlock();
    if (wake) ready_.notify_one();
}

void VerdictSender::run() {
    std::vector<Verdict> taken;
    std::unique_lock lock(mutex_);
    while (true) {
        ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        // Empty here means stopping, with nothing left to send.
        if (waiting_.empty()) return;
        taken.swap(waiting_);
        // Set before unlocking: the queue now looks empty, and a direct send could otherwise
        // overtake this batch.
        sending_ = true;
        lock.unlock();
        for (const auto& verdict : taken) send_(verdict);
        taken.clear();
        lock.lock();
        sending_ = false;
    }
}

}  // namespace tolva
