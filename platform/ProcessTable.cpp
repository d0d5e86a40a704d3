/*
 * Turns the kernel's text files into a process's state and start time, the boot time and the
 * boot's identifier. status() reads the process's stat line first and calls bootTime() only for a
 * running process, to turn its start tick into a wall-clock time. File contents are not cached, so
 * each call reads them again.
 */
#include "ProcessTable.h"

#include <unistd.h>
#include <cerrno>
#include <string>
#include <string_view>

#include "KernelFiles.h"

namespace tolva::platform {

const ProcessTable& ProcessTable::system() {
    static const LinuxProcessTable table;
    return table;
}

LinuxProcessTable::LinuxProcessTable(std::filesystem::path root, long ticksPerSecond)
    : root_(std::move(root)), ticksPerSecond_(ticksPerSecond) {}

long LinuxProcessTable::systemTicksPerSecond() { return ::sysconf(_SC_CLK_TCK); }

ProcessStatus LinuxProcessTable::status(std::int32_t pid) const {
    const auto content = readKernelFile(root_ / std::to_string(pid) / "stat");
    if (!content) {
        // ESRCH: the process went away between the open and the read.
        const bool gone = content.error() == ENOENT || content.error() == ESRCH;
        return {gone ? ProcessStatus::State::gone : ProcessStatus::State::unknown, std::nullopt};
    }
    const auto line = parseProcessStatLine(*content);
    if (!line) return {ProcessStatus::State::unknown, std::nullopt};
    // A zombie (Z) or dead (X) task has quit; only its parent has not collected it yet.
    if (line->state == 'Z' || line->state == 'X') return {ProcessStatus::State::gone, std::nullopt};

    // The ticks are reported even when the boot time or the tick rate is missing. With a boot time
    // of 1000, 100 ticks per second and 250 start ticks, the start time is 1002.5.
    ProcessStatus status{ProcessStatus::State::running, std::nullopt, line->startTicks};
    if (const auto boot = bootTime(); boot && ticksPerSecond_ > 0) {
        status.startTime =
            static_cast<double>(*boot) + static_cast<double>(line->startTicks) / static_cast<double>(ticksPerSecond_);
    }
    return status;
}

std::optional<std::int64_t> LinuxProcessTable::bootTime() const {
    const auto content = readKernelFile(root_ / "stat");
    if (!content) return std::nullopt;
    constexpr std::string_view label = "btime ";
    // The newline before the label ties the match to the start of a line. In "cpu 1\nbtime 1700"
    // the match is at 5, the label at 6 and the number at 12.
    std::size_t start = content->starts_with(label) ? 0 : content->find("\n" + std::string(label));
    if (start == std::string::npos) return std::nullopt;
    start = content->find(label, start) + label.size();
    // A last line without a newline ends where the content does.
    const std::size_t end = std::min(content->find('\n', start), content->size());
    return parseDecimal<std::int64_t>(std::string_view(*content).substr(start, end - start));
}

std::optional<std::string> LinuxProcessTable::bootID() const {
    auto content = readKernelFile(root_ / "sys/kernel/random/boot_id");
    if (!content) return std::nullopt;
    while (!content->empty() && (content->back() == '\n' || content->back() == ' ')) content->pop_back();
    if (content->empty()) return std::nullopt;
    return std::move(*content);
}

}  // namespace tolva::platform
