#include "link/ReplacedProgram.h"

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <system_error>

namespace sentora {

bool programReplaced(const std::filesystem::path& executable) {
    // The kernel's link opens the file that runs, whatever now lies at its path.
    struct stat running {};
    if (::stat(executable.c_str(), &running) != 0) return false;
    std::error_code failed;
    std::string path = std::filesystem::read_symlink(executable, failed).string();
    if (failed) return false;
    constexpr std::string_view deletedMark = " (deleted)";
    if (running.st_nlink == 0 && path.ends_with(deletedMark)) return true;
    struct stat installed {};
    if (::stat(path.c_str(), &installed) != 0) return true;
    return installed.st_dev != running.st_dev || installed.st_ino != running.st_ino;
}

}  // namespace sentora
