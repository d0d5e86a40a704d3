// What the home dashboard, the main window and the menu-bar panel show of the model's state.

#include "foundation/Calendar.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "shell/AppModel.h"
#include "shell/QuarterHourTraffic.h"

namespace sentora {

TrafficFigures::WeekGrid AppModel::weekActivityGrid() {
    auto database = rules_->db();
    if (!database) return {};
    const auto now = context_.scheduler.now();
    const auto sums = trafficQuarters_->sums(*database, now.addingSeconds(-TrafficFigures::week), now,
                                             QuarterHourTraffic::Rows::overlapping);
    return TrafficFigures::weekGrid(sums, tolva::Calendar::current());
}

tolva::DailyStats AppModel::dailyStats(tolva::Date day) {
    const auto calendar = tolva::Calendar::current();
    std::vector<tolva::TrafficSample> sums;
    const auto start = calendar.startOfDay(day);
    if (auto database = rules_->db(); database && start) {
        // Rows that began before the day are not the day's: only those that begin in it count.
        sums = trafficQuarters_->sums(*database, *start, day, QuarterHourTraffic::Rows::beginning);
    }
    return TrafficFigures::dailyStats(sums, rules_->rules(), day, calendar);
}

}  // namespace sentora
