/*
 * Decides whether a rule bound to a process has expired, using a liveness check that the context
 * carries as a function.
 */
#include "flow/LifetimeContext.h"

#include <memory>

#include "flow/ProcessLiveness.h"

namespace tolva {

LifetimeContext LifetimeContext::watching(const platform::ProcessTable& table) {
    auto liveness = std::make_shared<ProcessLiveness>(table);
    // Copies of the context share one liveness record through this capture; the table must outlive
    // them all.
    return {[liveness](std::int32_t pid, Date seenAt) { return liveness->isAlive(pid, seenAt); }};
}

const LifetimeContext& LifetimeContext::system() {
    static const LifetimeContext context = watching(platform::ProcessTable::system());
    return context;
}

bool isExpired(const Rule& rule, const LifetimeContext& context) {
    const auto pid = rule.lifetime.pid();
    return pid && !context.isProcessAlive(*pid, rule.createdAt);
}

}  // namespace tolva
