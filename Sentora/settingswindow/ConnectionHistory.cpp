/*
 * Gives the window a plain number, flag or string where the database reports a failure, and tests
 * both borrowed stores before using them.
 */
#include "settingswindow/ConnectionHistory.h"

#include "assistant/HabitMemory.h"
#include "database/TolvaDatabase.h"
#include "foundation/Localization.h"

namespace sentora {

std::int64_t ConnectionHistory::count() const {
    if (!database_) return 0;
    return database_->flowLogCount().value_or(0);
}

bool ConnectionHistory::erase() {
    bool erased = true;
    if (database_) {
        // Each table on its own: one that fails does not keep the others.
        erased = database_->clearFlowLog().has_value() && erased;
        // The call stands left of `&&`: with `erased` first, a failed flow log would short-circuit
        // and leave the traffic uncleared.
        erased = database_->clearTraffic().has_value() && erased;
        erased = database_->clearHostTraffic().has_value() && erased;
    }
    if (memory_) memory_->clearHosts();
    return erased;
}

std::string ConnectionHistory::databasePath() {
    const auto path = tolva::TolvaDatabase::defaultURL();
    return path ? path->string() : tolva::localized("unknown");
}

}  // namespace sentora
