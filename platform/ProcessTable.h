#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tolva::platform {

// What the kernel's process table says about one process id.
struct ProcessStatus {
    enum class State {
        running,
        gone,     // no such process, or it has exited and only awaits its parent
        unknown,  // the table could not be read
    };
    State state = State::unknown;
    // When a running process started, in seconds since 1970; absent when it cannot be dated.
    // Two processes that held the same id one after the other differ here.
    std::optional<double> startTime;
    // When a running process started, in clock ticks since boot: unlike `startTime`, it does not
    // move when the wall clock is stepped. Absent when it cannot be read.
    std::optional<std::uint64_t> startTicks;
};

// The kernel's table of processes and the time the system booted.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    virtual ProcessStatus status(std::int32_t pid) const = 0;
    // Boot time in whole seconds since 1970, or nothing when it cannot be read. It moves when
    // the wall clock is stepped.
    virtual std::optional<std::int64_t> bootTime() const = 0;
    // The kernel's identifier of this boot, new at every boot and untouched by the clock, or
    // nothing when it cannot be read.
    virtual std::optional<std::string> bootID() const { return std::nullopt; }

    // The table of the machine this process runs on.
    static const ProcessTable& system();
};

// Reads /proc: "<root>/<pid>/stat" for a process (state and start tick), the "btime" line of
// "<root>/stat" for the boot time and "<root>/sys/kernel/random/boot_id" for the boot. Another root serves tests with a
// prepared tree.
class LinuxProcessTable final : public ProcessTable {
public:
    explicit LinuxProcessTable(std::filesystem::path root = "/proc", long ticksPerSecond = systemTicksPerSecond());

    ProcessStatus status(std::int32_t pid) const override;
    std::optional<std::int64_t> bootTime() const override;
    std::optional<std::string> bootID() const override;

    // The kernel's clock-tick rate, the unit of a process's start time.
    static long systemTicksPerSecond();

private:
    std::filesystem::path root_;
    long ticksPerSecond_;
};

}  // namespace tolva::platform
