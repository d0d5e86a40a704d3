#include "mainwindow/SnapshotSample.h"

namespace sentora {

tolva::DailyStats snapshotSampleToday() {
    tolva::DailyStats stats;
    for (std::int64_t hour = 0; hour < 24; ++hour) {
        const auto index = static_cast<std::size_t>(hour);
        stats.connectionsByHour[index] = hour < 7 ? 12 : (hour * 37) % 140 + 60;
        stats.blockedByHour[index] = hour <= 6 ? 0 : (hour * 7) % 6 + 1;
        stats.connections += stats.connectionsByHour[index];
        stats.blocked += stats.blockedByHour[index];
    }
    stats.aiReviews = 12;
    return stats;
}

}  // namespace sentora
