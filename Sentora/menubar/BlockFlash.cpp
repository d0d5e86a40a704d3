#include "menubar/BlockFlash.h"

namespace sentora {

BlockFlash::BlockFlash(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {}

BlockFlash::~BlockFlash() { end_.cancel(); }

void BlockFlash::blockedCountChanged(std::int64_t before, std::int64_t after) {
    if (after <= before) return;
    const double now = scheduler_.uptime();
    if (lastFlash_ && now - *lastFlash_ <= quietGap) return;
    lastFlash_ = now;
    setFlashing(true);
    end_ = scheduler_.after(duration, [this] { setFlashing(false); });
}

void BlockFlash::setFlashing(bool flashing) {
    if (flashing_ == flashing) return;
    flashing_ = flashing;
    Q_EMIT flashingChanged();
}

}  // namespace sentora
