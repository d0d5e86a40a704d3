#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/TolvaDatabase.h"

namespace tolva::testing {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// What the sqlite3 command-line tool prints for `sql` run on the file (list mode, "|" between
// columns, one line per row). The independent view of what the module wrote.
std::string sqliteShell(const std::filesystem::path& file, const std::string& sql);

// Opens the database file, failing the test when it cannot.
std::shared_ptr<TolvaDatabase> openDatabase(const std::filesystem::path& file);
std::shared_ptr<TolvaDatabase> inMemoryDatabase();

}  // namespace tolva::testing
