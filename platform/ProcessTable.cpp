#include "ProcessTable.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::platform {
namespace {

// The whole content of a small kernel file, or the errno of the failed open or read.
std::expected<std::string, int> readKernelFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno);
    std::string content;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return std::unexpected(error);
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

template <class Integer>
std::optional<Integer> parseInteger(std::string_view text) {
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = std::min(text.find_first_of(" \n", start), text.size());
        if (stop > start) fields.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return fields;
}

// /proc/<pid>/stat: "pid (command) state ppid …"; the command may hold spaces and ")", so the
// fields are counted from the last ")". The state is field 3 and the start tick field 22.
struct StatLine {
    char state;
    std::uint64_t startTicks;
};

std::optional<StatLine> parseStatLine(std::string_view line) {
    constexpr std::size_t stateIndex = 0;       // field 3
    constexpr std::size_t startTimeIndex = 19;  // field 22
    const std::size_t close = line.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    const auto fields = fieldsOf(line.substr(close + 1));
    if (fields.size() <= startTimeIndex || fields[stateIndex].size() != 1) return std::nullopt;
    const auto ticks = parseInteger<std::uint64_t>(fields[startTimeIndex]);
    if (!ticks) return std::nullopt;
    return StatLine{fields[stateIndex][0], *ticks};
}

}  // namespace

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
    const auto line = parseStatLine(*content);
    if (!line) return {ProcessStatus::State::unknown, std::nullopt};
    // A zombie (Z) or dead (X) task has quit; only its parent has not collected it yet.
    if (line->state == 'Z' || line->state == 'X') return {ProcessStatus::State::gone, std::nullopt};

    ProcessStatus status{ProcessStatus::State::running, std::nullopt};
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
    std::size_t start = content->starts_with(label) ? 0 : content->find("\n" + std::string(label));
    if (start == std::string::npos) return std::nullopt;
    start = content->find(label, start) + label.size();
    const std::size_t end = std::min(content->find('\n', start), content->size());
    return parseInteger<std::int64_t>(std::string_view(*content).substr(start, end - start));
}

}  // namespace tolva::platform
