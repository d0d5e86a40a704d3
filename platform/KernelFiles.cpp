/*
 * Reads whole small files into strings and cuts kernel text into fields. The readers open a
 * descriptor and pass it to `readAll`, which owns it from then on; the parsers work on text
 * already read and answer with nothing when it is malformed.
 */
#include "KernelFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "OwnedDescriptor.h"

namespace tolva::platform {
namespace {

// Takes the result of an open as it is: a negative `fd` is answered with errno, so no other call
// may come in between. It reads until the end of the file, because files under /proc commonly
// report a size of 0.
std::expected<std::string, int> readAll(int fd) {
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

}  // namespace

// The pieces are views into `text`, which must outlive them. "a  b\n" gives "a" and "b": the empty
// piece between the two spaces is dropped.
std::vector<std::string_view> kernelFileFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = std::min(text.find_first_of(" \t\n", start), text.size());
        if (stop > start) fields.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return fields;
}

std::expected<std::string, int> readKernelFile(const std::filesystem::path& path) {
    return readAll(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::expected<std::string, int> readKernelFileAt(int directory, const char* name) {
    return readAll(::openat(directory, name, O_RDONLY | O_CLOEXEC));
}

std::expected<std::string, int> readUntrustedFileAt(int directory, const char* name, std::size_t limit) {
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from waiting for
    // a FIFO's writer.
    const int fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::unexpected(errno);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || static_cast<std::size_t>(status.st_size) > limit) {
        ::close(fd);
        return std::unexpected(EINVAL);
    }
    auto content = readAll(fd);
    // Counted again, because the file may have grown since its size was looked up.
    if (content && content->size() > limit) return std::unexpected(EFBIG);
    return content;
}

std::expected<std::string, int> readUntrustedFile(const std::filesystem::path& path, std::size_t limit) {
    // A bare file name has no parent path and is looked up in the current directory.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const OwnedDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return std::unexpected(errno);
    return readUntrustedFileAt(directory.get(), path.filename().c_str(), limit);
}

std::optional<ProcessStatLine> parseProcessStatLine(std::string_view line) {
    constexpr std::size_t stateIndex = 0;       // field 3
    constexpr std::size_t parentIndex = 1;      // field 4
    constexpr std::size_t flagsIndex = 6;       // field 9
    constexpr std::size_t startTimeIndex = 19;  // field 22
    // In "7 (a) b) S 1 …" the last ")" is the one after "b", so the fields start at "S", the third
    // of the line. An index below is therefore the field's number less 3.
    const std::size_t close = line.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    const auto fields = kernelFileFields(line.substr(close + 1));
    if (fields.size() <= startTimeIndex || fields[stateIndex].size() != 1) return std::nullopt;
    const auto ticks = parseDecimal<std::uint64_t>(fields[startTimeIndex]);
    const auto ppid = parseDecimal<std::int32_t>(fields[parentIndex]);
    const auto flags = parseDecimal<std::uint32_t>(fields[flagsIndex]);
    if (!ticks || !ppid || !flags) return std::nullopt;
    return ProcessStatLine{fields[stateIndex][0], *ppid, *ticks, *flags};
}

// "ls\0-l\0" gives "ls" and "-l": the closing NUL adds no empty argument, while "a\0\0b" keeps the
// one in its middle.
std::vector<std::string> splitCommandLine(std::string_view content) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t stop = std::min(content.find('\0', start), content.size());
        arguments.emplace_back(content.substr(start, stop - start));
        start = stop + 1;
    }
    return arguments;
}

}  // namespace tolva::platform
