#include "ProcessCode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string_view>
#include <utility>

#include "KernelFiles.h"
#include "OwnedDescriptor.h"
#include "ProcessFolders.h"
#include "SandboxClaim.h"

namespace tolva::platform {
namespace {

// The kernel's mark on the link of a program whose file was deleted or replaced after start.
constexpr std::string_view deletedMark = " (deleted)";
// A .flatpak-info is a few hundred bytes; anything much larger is not one.
constexpr std::size_t flatpakInfoLimit = 64 * 1024;

std::int32_t versionOf(const ProcessStatLine& line) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(line.startTicks));
}

// A running process's folder, held open, and what its stat line said when it was opened.
struct OpenProcess {
    OwnedDescriptor directory;
    ProcessStatLine stat;
};

// The folder of the running process (pid, version), or the errno: ESRCH when the id is free,
// held by a zombie or by another process.
std::expected<OpenProcess, int> openProcess(const std::filesystem::path& procRoot, std::int32_t pid,
                                            std::optional<std::int32_t> version) {
    if (pid <= 0) return std::unexpected(ESRCH);
    OwnedDescriptor directory(::open((procRoot / std::to_string(pid)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0) return std::unexpected(errno == ENOENT ? ESRCH : errno);
    const auto stat = readKernelFileAt(directory.get(), "stat");
    if (!stat) return std::unexpected(stat.error() == ENOENT ? ESRCH : stat.error());
    const auto line = parseProcessStatLine(*stat);
    if (!line) return std::unexpected(EIO);
    if (line->state == 'Z' || line->state == 'X') return std::unexpected(ESRCH);
    if (version && versionOf(*line) != *version) return std::unexpected(ESRCH);
    return OpenProcess{std::move(directory), *line};
}

std::expected<std::string, int> readExecutableLink(int directory) {
    std::string target(4096, '\0');
    const ssize_t length = ::readlinkat(directory, "exe", target.data(), target.size());
    if (length < 0) return std::unexpected(errno);
    target.resize(static_cast<std::size_t>(length));
    return target;
}

std::string withoutDeletedMark(std::string path) {
    if (path.ends_with(deletedMark)) path.resize(path.size() - deletedMark.size());
    return path;
}

// The program's path; the kernel's deletion mark is dropped only when the file is really gone.
std::optional<std::string> programPath(int directory) {
    auto path = readExecutableLink(directory);
    if (!path) return std::nullopt;
    struct stat program {};
    const bool unlinked = ::fstatat(directory, "exe", &program, 0) == 0 && program.st_nlink == 0;
    return unlinked ? withoutDeletedMark(std::move(*path)) : std::move(*path);
}

std::optional<SandboxClaim> sandboxOf(int directory) {
    if (const auto info = readUntrustedFileAt(directory, "root/.flatpak-info", flatpakInfoLimit)) {
        if (auto claim = flatpakClaim(*info)) return claim;
    }
    auto label = readKernelFileAt(directory, "attr/apparmor/current");
    if (!label) label = readKernelFileAt(directory, "attr/current");
    if (label) return snapClaimFromLabel(*label);
    return std::nullopt;
}

}  // namespace

LinuxProcessCode::LinuxProcessCode(std::filesystem::path procRoot, std::size_t keptFolders)
    : procRoot_(std::move(procRoot)), folders_(std::make_shared<ProcessFolders>(keptFolders)) {}

std::expected<Code, int> LinuxProcessCode::guestCode(std::int32_t pid, std::int32_t version) const {
    const auto process = openProcess(procRoot_, pid, version);
    if (!process) return std::unexpected(process.error());
    const int directory = process->directory.get();
    auto path = readExecutableLink(directory);
    // A kernel thread has no program; the link is gone too once the process has exited.
    if (!path) return std::unexpected(path.error() == ENOENT ? ESRCH : path.error());

    Code code;
    if (auto image = CodeImage::openAt(directory, "exe")) code.image = std::move(*image);
    // Only a program whose file is really gone loses the mark; a file may be named so.
    code.path = code.image && code.image->isUnlinked() ? withoutDeletedMark(std::move(*path)) : std::move(*path);
    code.sandbox = sandboxOf(directory);
    struct stat owner {};
    if (::fstat(directory, &owner) == 0) code.ownerUID = owner.st_uid;
    return code;
}

std::optional<std::string> LinuxProcessCode::executablePath(std::int32_t pid, std::int32_t version) const {
    const auto process = openProcess(procRoot_, pid, version);
    if (process) return programPath(process->directory.get());
    // With no descriptor to spare the link is still read by its path, which takes none: the
    // program that holds the id now, which was the flow's a moment ago.
    if (process.error() != EMFILE && process.error() != ENFILE) return std::nullopt;
    std::string target(4096, '\0');
    const auto link = procRoot_ / std::to_string(pid) / "exe";
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length <= 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
}

// Asked for every flow: through the process's kept folder when there is one. Its program cannot
// be read there once the process has exited (or is a zombie), and then the folder is forgotten
// and the process looked up afresh.
std::optional<FileIdentity> LinuxProcessCode::executableIdentity(std::int32_t pid, std::int32_t version) const {
    if (const auto folder = folders_->find(pid, version)) {
        if (auto identity = FileIdentity::ofPathAt(folder->get(), "exe")) return identity;
        folders_->forget(pid, version);
    }
    auto process = openProcess(procRoot_, pid, version);
    if (!process && (process.error() == EMFILE || process.error() == ENFILE)) {
        // With no descriptor to spare the file is still described by its path, which takes none.
        return FileIdentity::ofPath(procRoot_ / std::to_string(pid) / "exe");
    }
    if (!process) return std::nullopt;
    auto identity = FileIdentity::ofPathAt(process->directory.get(), "exe");
    if (identity) folders_->keep(pid, version, std::move(process->directory));
    return identity;
}

std::optional<ProcessParentage> LinuxProcessCode::parentage(std::int32_t pid) const {
    const auto process = openProcess(procRoot_, pid, std::nullopt);
    if (!process) return std::nullopt;
    auto path = programPath(process->directory.get());
    if (!path) return std::nullopt;
    return ProcessParentage{std::move(*path), process->stat.ppid, versionOf(process->stat)};
}

std::optional<std::vector<std::string>> LinuxProcessCode::arguments(std::int32_t pid) const {
    const auto process = openProcess(procRoot_, pid, std::nullopt);
    if (!process) return std::nullopt;
    const auto content = readKernelFileAt(process->directory.get(), "cmdline");
    if (!content) return std::nullopt;
    return splitCommandLine(*content);
}

std::optional<ProcessLookupPlaces> LinuxProcessCode::lookupPlaces(std::int32_t pid) const {
    const auto process = openProcess(procRoot_, pid, std::nullopt);
    if (!process) return std::nullopt;
    std::string folder(4096, '\0');
    const ssize_t length = ::readlinkat(process->directory.get(), "cwd", folder.data(), folder.size());
    if (length < 0) return std::nullopt;
    folder.resize(static_cast<std::size_t>(length));
    const auto environment = readKernelFileAt(process->directory.get(), "environ");
    if (!environment) return std::nullopt;
    ProcessLookupPlaces places{.workingFolder = std::move(folder)};
    constexpr std::string_view pathVariable = "PATH=";
    for (const auto& variable : splitCommandLine(*environment)) {
        if (variable.starts_with(pathVariable)) {
            places.searchPath = variable.substr(pathVariable.size());
            break;
        }
    }
    return places;
}

std::optional<std::int32_t> LinuxProcessCode::version(std::int32_t pid) const {
    if (pid <= 0) return std::nullopt;
    const auto stat = readKernelFile(procRoot_ / std::to_string(pid) / "stat");
    if (!stat) return std::nullopt;
    const auto line = parseProcessStatLine(*stat);
    if (!line) return std::nullopt;
    return versionOf(*line);
}

}  // namespace tolva::platform
