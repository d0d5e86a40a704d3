#include "Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

namespace tolva::platform {
namespace {

constexpr const char* linePattern = "%Y-%m-%d %H:%M:%S.%e %n %l: %v";

// One journal entry per line: the text, its priority, and the subsystem and category as fields,
// so that `journalctl TOLVA_CATEGORY=filter` finds a category's lines.
class JournalSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit JournalSink(std::string_view subsystem) : subsystem_(subsystem) {}

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        const auto& text = message.payload;
        const auto& category = message.logger_name;
        // A line the journal cannot take is lost; logging must never stop the program.
        (sd_journal_send)("MESSAGE=%.*s", static_cast<int>(text.size()), text.data(), "PRIORITY=%d",
                          priority(message.level), "SYSLOG_IDENTIFIER=%s", program_invocation_short_name,
                          "TOLVA_SUBSYSTEM=%s", subsystem_.c_str(), "TOLVA_CATEGORY=%.*s",
                          static_cast<int>(category.size()), category.data(), nullptr);
    }
    void flush_() override {}

private:
    static int priority(spdlog::level::level_enum level) {
        switch (level) {
            case spdlog::level::trace:
            case spdlog::level::debug: return LOG_DEBUG;
            case spdlog::level::warn: return LOG_WARNING;
            case spdlog::level::err: return LOG_ERR;
            case spdlog::level::critical: return LOG_CRIT;
            default: return LOG_INFO;
        }
    }

    std::string subsystem_;
};

std::shared_ptr<spdlog::sinks::sink> standardErrorSink() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    sink->set_pattern(linePattern);
    return sink;
}

// The one output every logger writes to; configuring swaps what it forwards to.
struct Outputs {
    std::shared_ptr<spdlog::sinks::dist_sink_mt> shared = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::shared_ptr<spdlog::sinks::sink> primary = standardErrorSink();

    Outputs() { shared->add_sink(primary); }
};

Outputs& outputs() {
    static Outputs instance;
    return instance;
}

}  // namespace

LogOutput logOutputFromEnvironment() { return logOutputFor(std::getenv("JOURNAL_STREAM"), STDERR_FILENO); }

LogOutput logOutputFor(const char* journalStream, int fd) {
    if (!journalStream) return LogOutput::standardError;
    struct stat status {};
    if (fstat(fd, &status) != 0) return LogOutput::standardError;
    const std::string own = std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    return own == journalStream ? LogOutput::journal : LogOutput::standardError;
}

void configureLogging(LogOutput output, std::string_view subsystem) {
    static std::mutex configuring;
    std::lock_guard lock(configuring);
    auto& shared = outputs();
    std::shared_ptr<spdlog::sinks::sink> primary;
    if (output == LogOutput::journal) {
        primary = std::make_shared<JournalSink>(subsystem);
    } else {
        primary = standardErrorSink();
    }
    shared.shared->remove_sink(shared.primary);
    shared.shared->add_sink(primary);
    shared.primary = std::move(primary);
}

void addLogSink(std::shared_ptr<spdlog::sinks::sink> sink) { outputs().shared->add_sink(std::move(sink)); }

void removeLogSink(const std::shared_ptr<spdlog::sinks::sink>& sink) { outputs().shared->remove_sink(sink); }

std::shared_ptr<spdlog::logger> logger(std::string_view category) {
    // spdlog's registry refuses a second logger of one name; the lock makes look-up and
    // creation one step when two threads ask for a new category at once.
    static std::mutex creation;
    const std::string name(category);
    std::lock_guard lock(creation);
    if (auto existing = spdlog::get(name)) return existing;
    auto created = std::make_shared<spdlog::logger>(name, outputs().shared);
    spdlog::register_logger(created);
    return created;
}

}  // namespace tolva::platform
