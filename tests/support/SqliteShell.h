#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TestPaths.h"

namespace tolva::testing {

// What the sqlite3 command-line tool prints for `sql` run on the file (list mode, "|" between
// columns, one line per row): the independent view of what a program wrote. The test program
// names the tool with TOLVA_SQLITE3_SHELL.
inline std::string sqliteShell(const std::filesystem::path& file, const std::string& sql) {
    // The statements go through a file so that no quoting of SQL reaches the shell.
    const auto script = file.parent_path() / "shell-script.sql";
    std::ofstream(script) << sql << "\n";
    const std::string command =
        std::string(TOLVA_SQLITE3_SHELL) + " -batch -bail '" + file.string() + "' < '" + script.string() + "' 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (const std::size_t count = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
        pclose(pipe);
    }
    std::filesystem::remove(script);
    return output;
}

}  // namespace tolva::testing
