#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Code.h"

namespace tolva::platform {

class ProcessFolders;

// Where a process finds the files and commands its arguments name.
struct ProcessLookupPlaces {
    std::string workingFolder;  // its current folder, as the kernel names it
    std::string searchPath;     // the PATH of the environment it started with; empty without one
};

// Where a process sits in the tree: its program and its parent.
struct ProcessParentage {
    std::string path;       // the executable, as the kernel names it (bytes, not always UTF-8)
    std::int32_t ppid = 0;  // 0 when the parent cannot be read
    std::int32_t version = 0;
};

// The code that a process runs. A process is named by its id and its version, the low 32 bits
// of its start time in clock ticks since boot, so a later process that reuses the id is never
// taken for it.
class ProcessCode {
public:
    virtual ~ProcessCode() = default;

    // The code the process runs, its sandbox's claim and its user; the errno when no process
    // of that id and version runs (ESRCH) or it cannot be inspected.
    virtual std::expected<Code, int> guestCode(std::int32_t pid, std::int32_t version) const = 0;
    // Only the executable's path of that process; nothing when it cannot be read.
    virtual std::optional<std::string> executablePath(std::int32_t pid, std::int32_t version) const = 0;
    // The file the process runs now, as cheaply as it can be read; it changes when the process
    // executes another program. Nothing when it cannot be read.
    virtual std::optional<FileIdentity> executableIdentity(std::int32_t pid, std::int32_t version) const = 0;
};

// Reads "<root>/<pid>/": "stat" for the version, "exe" for the program (opened, so what is judged
// is what runs), ".flatpak-info" in the process's root and its AppArmor label.
// Every read goes through one descriptor of the process's folder, so all answers are about the
// same process; the folders of the processes whose programs were asked for are kept open.
class LinuxProcessCode final : public ProcessCode {
public:
    static constexpr std::size_t defaultKeptFolders = 256;

    // Keeps the folders of at most `keptFolders` processes open.
    explicit LinuxProcessCode(std::filesystem::path procRoot = "/proc", std::size_t keptFolders = defaultKeptFolders);

    std::expected<Code, int> guestCode(std::int32_t pid, std::int32_t version) const override;
    std::optional<std::string> executablePath(std::int32_t pid, std::int32_t version) const override;
    std::optional<FileIdentity> executableIdentity(std::int32_t pid, std::int32_t version) const override;

    // The version of the process that now holds `pid`, as a flow source writes it into the
    // process's audit token; nothing when no process holds it.
    std::optional<std::int32_t> version(std::int32_t pid) const;
    // The program and parent of the process that now holds `pid`, read through one descriptor;
    // nothing when its program cannot be read (it has exited, is a kernel thread or not ours).
    std::optional<ProcessParentage> parentage(std::int32_t pid) const;
    // Its command line, the program name first; nothing when the process cannot be read.
    std::optional<std::vector<std::string>> arguments(std::int32_t pid) const;
    // Its working folder and search path, read through one descriptor; nothing when the process
    // cannot be read (its environment needs its user's rights, or root's).
    std::optional<ProcessLookupPlaces> lookupPlaces(std::int32_t pid) const;

private:
    std::filesystem::path procRoot_;
    std::shared_ptr<ProcessFolders> folders_;
};

}  // namespace tolva::platform
