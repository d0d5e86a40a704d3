/*
 * Translates between the BPF programs' raw records and the values the filter works with, and reads
 * how much memory a map takes. A zero start time or inode means the record was not filled in, and
 * comes out as nothing rather than as a zero value.
 */
#include "kernel/BPFRecords.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <string>

namespace tolva::bpf {
namespace {

constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

}  // namespace

std::optional<std::int32_t> versionOf(const TaskRecord& task) {
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (task.startTime == 0 || ticksPerSecond <= 0) return std::nullopt;
    // At 100 ticks per second a tick is 10,000,000 ns, so a start at 12,345,678,901 ns is tick
    // 1234; the remainder is dropped.
    const auto ticks = task.startTime / static_cast<std::uint64_t>(nanosecondsPerSecond / ticksPerSecond);
    // Going through the unsigned type keeps just the low 32 bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ticks));
}

std::optional<RecordedProgram> programOf(const TaskRecord& task) {
    const auto& file = task.program;
    if (file.inode == 0) return std::nullopt;
    // Each time becomes one signed count: 2 s and 5 ns give 2,000,000,005.
    return RecordedProgram{
        .inode = file.inode,
        .device = file.device,
        .generation = file.generation,
        .size = file.size,
        .modifiedNanoseconds = file.modifiedSeconds * nanosecondsPerSecond + file.modifiedNanoseconds,
        .changedNanoseconds = file.changedSeconds * nanosecondsPerSecond + file.changedNanoseconds,
        .mountNamespace = file.mountNamespace,
    };
}

ProgramFile fileOf(const RecordedProgram& program) {
    // Seconds rounded down, so that a time before 1970 splits as the kernel keeps it.
    const auto split = [](std::int64_t nanoseconds, std::int64_t& seconds, std::uint32_t& rest) {
        seconds = nanoseconds / nanosecondsPerSecond;
        // Integer division rounds toward zero, so -1 ns would give 0 seconds; stepping down gives
        // -1 second and a rest of 999,999,999.
        if (nanoseconds % nanosecondsPerSecond < 0) --seconds;
        rest = static_cast<std::uint32_t>(nanoseconds - seconds * nanosecondsPerSecond);
    };
    // Zeroed so that `unused` has a fixed value, since this record becomes part of a map key.
    ProgramFile file{};
    file.inode = program.inode;
    file.device = program.device;
    file.generation = program.generation;
    file.size = program.size;
    split(program.modifiedNanoseconds, file.modifiedSeconds, file.modifiedNanoseconds);
    split(program.changedNanoseconds, file.changedSeconds, file.changedNanoseconds);
    file.mountNamespace = program.mountNamespace;
    return file;
}

std::uint64_t memoryOf(int mapDescriptor) {
    std::ifstream info("/proc/self/fdinfo/" + std::to_string(mapDescriptor));
    for (std::string line; std::getline(info, line);) {
        if (!line.starts_with("memlock:")) continue;
        // The search starts at 8, the length of "memlock:". A line without digits gives 0.
        const auto digits = line.find_first_not_of(" \t", 8);
        std::uint64_t bytes = 0;
        if (digits != std::string::npos) std::from_chars(line.data() + digits, line.data() + line.size(), bytes);
        return bytes;
    }
    return 0;
}

}  // namespace tolva::bpf
