#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

#include "scheduling/Scheduler.h"

namespace sentora {

// The red flash of the tray item after a block: a rise of the blocked count flashes for a
// moment, and blocks that come in a burst give one flash.
class BlockFlash : public QObject {
    Q_OBJECT

public:
    // How long the flash shows, and the least time from one flash's start to the next.
    static constexpr double duration = 1.1;
    static constexpr double quietGap = 3.0;

    explicit BlockFlash(Scheduler& scheduler, QObject* parent = nullptr);
    ~BlockFlash() override;

    bool flashing() const { return flashing_; }
    // The blocked count went from `before` to `after`; a drop (a reset) never flashes.
    void blockedCountChanged(std::int64_t before, std::int64_t after);

Q_SIGNALS:
    void flashingChanged();

private:
    void setFlashing(bool flashing);

    Scheduler& scheduler_;
    bool flashing_ = false;
    // On the continuous clock; none until the first flash.
    std::optional<double> lastFlash_;
    ScheduledTask end_;
};

}  // namespace sentora
