#pragma once

// The product's logging: one named logger per category ("filter", "filter-xpc", "identity",
// "link", ...), all of one subsystem, writing to the journal when the service manager started
// the process and to standard error otherwise. Only declarations are here so that spdlog stays
// out of widely included headers; a .cpp file that logs includes <spdlog/spdlog.h>.

#include <memory>
#include <string_view>

namespace spdlog {
class logger;
namespace sinks {
class sink;
}
}  // namespace spdlog

namespace tolva::platform {

enum class LogOutput { standardError, journal };

// The journal when standard error is the journal's stream (systemd says so in JOURNAL_STREAM,
// as "device:inode" of that stream), else standard error.
LogOutput logOutputFromEnvironment();
// The same decision for a stream description and a file descriptor.
LogOutput logOutputFor(const char* journalStream, int fd);

// Sends the lines of every logger, present and future, to `output`; journal entries carry
// `subsystem` and the category as fields of their own. Until a program calls it, lines go to
// standard error.
void configureLogging(LogOutput output, std::string_view subsystem);

// Adds or removes a further output for every logger (tests read the lines this way).
void addLogSink(std::shared_ptr<spdlog::sinks::sink> sink);
void removeLogSink(const std::shared_ptr<spdlog::sinks::sink>& sink);

// The logger of `category`, created on first use. Safe to call from any thread.
std::shared_ptr<spdlog::logger> logger(std::string_view category);

}  // namespace tolva::platform
