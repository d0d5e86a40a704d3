/*
 * Counts and ranks flaws on two levels: order sorts the records within one app, showsBefore the
 * apps among each other, both putting known exploitation ahead of any score.
 */
#include "intel/AppVulns.h"

#include <algorithm>

namespace sentora {

int AppVulns::exploitedCount() const {
    return static_cast<int>(std::ranges::count_if(cves, &tolva::CVERecord::knownExploited));
}

double AppVulns::maxScore() const {
    double highest = 0;
    for (const auto& record : cves) {
        if (record.score) highest = std::max(highest, *record.score);
    }
    return highest;
}

void AppVulns::order(std::vector<tolva::CVERecord>& records) {
    std::ranges::stable_sort(records, [](const tolva::CVERecord& left, const tolva::CVERecord& right) {
        if (left.knownExploited != right.knownExploited) return left.knownExploited;
        // A missing score sorts as 0, so it ties with a record scored 0 and the stable sort keeps
        // their incoming order.
        return left.score.value_or(0) > right.score.value_or(0);
    });
}

bool AppVulns::showsBefore(const AppVulns& left, const AppVulns& right) {
    if (left.exploitedCount() != right.exploitedCount()) return left.exploitedCount() > right.exploitedCount();
    if (left.maxScore() != right.maxScore()) return left.maxScore() > right.maxScore();
    return left.appKey < right.appKey;
}

}  // namespace sentora
