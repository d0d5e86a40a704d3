#include "Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <mutex>
#include <string>

namespace tolva::platform {

std::shared_ptr<spdlog::logger> logger(std::string_view category) {
    // spdlog's registry refuses a second logger of one name; the lock makes look-up and
    // creation one step when two threads ask for a new category at once.
    static std::mutex creation;
    const std::string name(category);
    std::lock_guard lock(creation);
    if (auto existing = spdlog::get(name)) return existing;
    return spdlog::stderr_color_mt(name);
}

}  // namespace tolva::platform
