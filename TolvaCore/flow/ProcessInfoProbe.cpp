#include "flow/ProcessInfoProbe.h"

namespace tolva::ProcessInfoProbe {

bool isProcessAlive(std::int32_t pid, const platform::ProcessTable& table) {
    if (pid <= 0) return false;
    return table.status(pid).state != platform::ProcessStatus::State::gone;
}

bool isProcessAlive(std::int32_t pid, Date seenAt, const platform::ProcessTable& table) {
    if (pid <= 0) return false;
    return startedBy(table.status(pid), seenAt);
}

bool startedBy(const platform::ProcessStatus& status, Date seenAt) {
    switch (status.state) {
        case platform::ProcessStatus::State::gone: return false;
        case platform::ProcessStatus::State::unknown: return true;
        case platform::ProcessStatus::State::running:
            // Start times are read a little early (whole-second boot time), never late, so the
            // process that was there at `seenAt` is never taken for a newer one.
            return !status.startTime || *status.startTime <= seenAt.secondsSince1970;
    }
    return true;
}

std::int64_t bootTime(const platform::ProcessTable& table) { return table.bootTime().value_or(0); }

}  // namespace tolva::ProcessInfoProbe
