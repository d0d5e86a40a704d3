#include "StoreTestSupport.h"
#include "support/TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tolva::testing {

std::string sqliteShell(const std::filesystem::path& file, const std::string& sql) {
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
