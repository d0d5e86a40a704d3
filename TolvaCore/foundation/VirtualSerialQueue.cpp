#include "foundation/VirtualSerialQueue.h"

namespace tolva {

VirtualSerialQueue::VirtualSerialQueue(Date start) : now_(start) {}

void VirtualSerialQueue::async(Job job) { asyncAfter(0, std::move(job)); }

void VirtualSerialQueue::asyncAfter(double seconds, Job job) {
    const double due = now_.secondsSince1970 + (seconds > 0 ? seconds : 0);
    jobs_.emplace(std::pair(due, arrivals_++), std::move(job));
}

void VirtualSerialQueue::advance(double seconds) {
    const double target = now_.secondsSince1970 + seconds;
    while (!jobs_.empty() && jobs_.begin()->first.first <= target) {
        auto first = jobs_.begin();
        if (first->first.first > now_.secondsSince1970) now_ = Date{first->first.first};
        auto job = std::move(first->second);
        jobs_.erase(first);
        job();
    }
    now_ = Date{target};
}

}  // namespace tolva
