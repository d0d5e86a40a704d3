#include "flow/LifetimeContext.h"

#include "flow/ProcessInfoProbe.h"

namespace tolva {

const LifetimeContext& LifetimeContext::system() {
    static const LifetimeContext context{
        [](std::int32_t pid, Date seenAt) { return ProcessInfoProbe::isProcessAlive(pid, seenAt); }};
    return context;
}

bool isExpired(const Rule& rule, const LifetimeContext& context) {
    const auto pid = rule.lifetime.pid();
    return pid && !context.isProcessAlive(*pid, rule.createdAt);
}

}  // namespace tolva
