#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tolva {
class TolvaDatabase;
}

namespace sentora {

class HabitMemory;

// What the Settings window's connection history counts and erases: the saved connections (the
// flow log), the traffic counted per app and per destination that the charts and history
// answers are made from, and the hosts the assistant has indexed from them. Rules and their
// usage stay. Either store may be missing; what is missing is skipped.
class ConnectionHistory {
public:
    ConnectionHistory(tolva::TolvaDatabase* database, HabitMemory* memory) : database_(database), memory_(memory) {}

    // The saved connections; 0 without a database or when counting fails.
    std::int64_t count() const;
    // Erases all of it; whether the database part succeeded (true without a database). The
    // memory forgets its hosts in its own time.
    bool erase();

    // Where the database file lives, or "unknown" when that cannot be found.
    static std::string databasePath();

private:
    tolva::TolvaDatabase* database_;
    HabitMemory* memory_;
};

}  // namespace sentora
