#include "connections/FlowBaselines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sentora {

DestinationLink& FlowBaselines::opened(const tolva::UUID& id, tolva::Date at) {
    bool isNew = false;
    auto& flow = touch(id, isNew);
    flow.seen = {};
    flow.openedAt = at.secondsSince1970;
    // The flow that has just reported is the newest, so it is not among those forgotten.
    forgetBeyondLimit();
    return flow.destination;
}

FlowBaselines::Reported FlowBaselines::report(const tolva::UUID& id, ByteCounts totals) {
    bool isNew = false;
    auto& flow = touch(id, isNew);
    if (isNew) {
        flow.seen = totals;
        forgetBeyondLimit();
        return {{}, flow.destination};
    }
    const auto grown = growth(flow.seen, totals);
    flow.seen = {std::max(flow.seen.in, totals.in), std::max(flow.seen.out, totals.out)};
    return {grown, flow.destination};
}

FlowBaselines::Closed FlowBaselines::close(const tolva::UUID& id, ByteCounts totals) {
    const auto found = flows_.find(id);
    if (found == flows_.end()) return {};
    const Flow& flow = found->second;
    Closed closed{growth(flow.seen, totals),
                  std::isnan(flow.openedAt) ? std::nullopt : std::optional(tolva::Date{flow.openedAt}),
                  flow.destination};
    flows_.erase(found);
    return closed;
}

FlowBaselines::Flow& FlowBaselines::touch(const tolva::UUID& id, bool& isNew) {
    const auto [found, inserted] = flows_.try_emplace(id);
    isNew = inserted;
    found->second.reported = ++clock_;
    return found->second;
}

void FlowBaselines::forgetBeyondLimit() {
    if (flows_.size() <= limit_) return;
    // A tenth at once, so a flood of new flows costs one pass per tenth, not one per flow.
    const std::size_t keep = limit_ - limit_ / 10;
    std::vector<std::uint64_t> stamps;
    stamps.reserve(flows_.size());
    for (const auto& [id, flow] : flows_) stamps.push_back(flow.reported);
    const auto cut = stamps.end() - static_cast<std::ptrdiff_t>(keep);
    std::ranges::nth_element(stamps, cut);
    const auto oldestKept = *cut;
    std::erase_if(flows_, [oldestKept](const auto& entry) { return entry.second.reported < oldestKept; });
}

ByteCounts FlowBaselines::growth(ByteCounts from, ByteCounts to) {
    return {to.in >= from.in ? to.in - from.in : 0, to.out >= from.out ? to.out - from.out : 0};
}

}  // namespace sentora
