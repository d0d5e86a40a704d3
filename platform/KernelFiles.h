#pragma once

#include <charconv>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the small text files the kernel publishes under /proc and /sys.
namespace tolva::platform {

// The whole content of a small kernel file, or the errno of the failed open or read.
std::expected<std::string, int> readKernelFile(const std::filesystem::path& path);
// The same for `name` inside an open directory. Reading /proc/<pid>/… through one directory
// descriptor keeps every answer about the same process, even if its id is reused meanwhile.
std::expected<std::string, int> readKernelFileAt(int directory, const char* name);
// A file that another process controls (one inside its root, say): read only when it is a
// regular file that is not a symbolic link and holds at most `limit` bytes, and without
// waiting, so a FIFO or a device planted there can neither block nor flood the reader.
std::expected<std::string, int> readUntrustedFileAt(int directory, const char* name, std::size_t limit);
// The same for the file at `path` (in a folder that others may write to, say).
std::expected<std::string, int> readUntrustedFile(const std::filesystem::path& path, std::size_t limit);

// A whole decimal number that fills the text, or nothing.
template <class Integer>
std::optional<Integer> parseDecimal(std::string_view text) {
    Integer value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The pieces of a kernel file's text between spaces, tabs and line breaks.
std::vector<std::string_view> kernelFileFields(std::string_view text);

// The fields of /proc/<pid>/stat that say whether a process runs and when it started.
struct ProcessStatLine {
    char state = '?';
    std::int32_t ppid = 0;  // 0 when the process has no parent (the first process, kernel threads)
    // Start time in clock ticks since boot; two processes that held one id differ here.
    std::uint64_t startTicks = 0;
    std::uint32_t flags = 0;  // the kernel's PF_ flags
};

// The flag the kernel's own threads carry in ProcessStatLine::flags.
inline constexpr std::uint32_t kernelThreadFlag = 0x00200000;

// "pid (command) state ppid …": the command may hold spaces and ")", so the fields are counted
// from the last ")". Nothing when the line is cut short or malformed.
std::optional<ProcessStatLine> parseProcessStatLine(std::string_view line);

// The arguments of /proc/<pid>/cmdline, the program name first: NUL-terminated pieces, the last
// one perhaps without its NUL. Empty arguments between two NULs stay.
std::vector<std::string> splitCommandLine(std::string_view content);

}  // namespace tolva::platform
