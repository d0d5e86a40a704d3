#include "foundation/WakeDeferral.h"

namespace tolva {
namespace {

// The outermost deferral alive on this thread, which keeps the jobs of the ones inside it.
thread_local WakeDeferral* current = nullptr;

}  // namespace

WakeDeferral::WakeDeferral() : outer_(current) {
    if (!outer_) current = this;
}

WakeDeferral::~WakeDeferral() {
    if (outer_) return;
    // A job may hand over more: those run at once, after the ones kept before them.
    current = nullptr;
    for (auto& job : kept_) job();
}

void WakeDeferral::handOver(Job job) {
    if (current) {
        current->kept_.push_back(std::move(job));
    } else {
        job();
    }
}

}  // namespace tolva
