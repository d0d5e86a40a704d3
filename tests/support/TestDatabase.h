#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "database/TolvaDatabase.h"

namespace tolva::testing {

// A database a test works on. One that cannot open (the sqlite-vec library not found beside the
// test program, an unreadable file) throws with the reason, which fails the test there and then:
// it never goes on with a database that is not there.
inline std::shared_ptr<TolvaDatabase> openDatabase(const std::filesystem::path& file) {
    auto database = TolvaDatabase::open(file);
    if (!database) throw std::runtime_error("cannot open " + file.string() + ": " + database.error().message);
    return *database;
}

inline std::shared_ptr<TolvaDatabase> inMemoryDatabase() {
    auto database = TolvaDatabase::inMemory();
    if (!database) throw std::runtime_error("cannot open an in-memory database: " + database.error().message);
    return *database;
}

}  // namespace tolva::testing
