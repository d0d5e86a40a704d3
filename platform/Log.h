#pragma once

// One named logger per category ("link", "filter-xpc", "ext-client", ...). Only this
// declaration is here so that spdlog stays out of widely included headers; a .cpp file that
// logs includes <spdlog/spdlog.h>.

#include <memory>
#include <string_view>

namespace spdlog {
class logger;
}

namespace tolva::platform {

// The logger of `category`, created on first use (writing to standard error, which the
// service manager's journal collects). Safe to call from any thread.
std::shared_ptr<spdlog::logger> logger(std::string_view category);

}  // namespace tolva::platform
