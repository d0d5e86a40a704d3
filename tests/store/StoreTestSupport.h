#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "database/TolvaDatabase.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

namespace tolva::testing {

// What the sqlite3 command-line tool prints for `sql` run on the file (list mode, "|" between
// columns, one line per row). The independent view of what the module wrote.
std::string sqliteShell(const std::filesystem::path& file, const std::string& sql);

}  // namespace tolva::testing
