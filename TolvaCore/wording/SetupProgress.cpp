/*
 * Counts the finished setup steps and words the progress card from that count and the total.
 */
#include "wording/SetupProgress.h"

#include <algorithm>

#include "foundation/Localization.h"

namespace tolva {

SetupProgress SetupProgress::fromSteps(const std::vector<bool>& steps) {
    return {std::ranges::count(steps, true), static_cast<std::int64_t>(steps.size())};
}

std::string SetupProgress::title() const {
    if (isComplete()) return localized("All set");
    return localizedFormat("%lld of %lld steps done", {done, total});
}

std::string SetupProgress::detail() const {
    // Tested before `done == 0`, so a guide with no steps reads as complete, not as "0 quick
    // steps".
    if (isComplete()) return localized("Vigila is protecting your computer. You can close this guide.");
    if (done == 0)
        return localizedFormat("%lld quick steps, about a minute. Vigila shows you where to click.", {total});
    // At least 1 here, since a complete guide has already returned.
    const std::int64_t left = total - done;
    if (left == 1) return localized("One step left, then Vigila can protect your computer.");
    return localizedFormat("%lld steps left, then Vigila can protect your computer.", {left});
}

}  // namespace tolva
