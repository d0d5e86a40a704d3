#include "NeighbourCache.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace tolva::platform {
namespace {

// The kernel marks a resolved entry with ATF_COM.
constexpr unsigned long completeFlag = 0x2;

std::error_code lastError() { return {errno, std::generic_category()}; }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

}  // namespace

std::expected<std::string, std::error_code> NeighbourCache::readKernelTable(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(std::make_error_code(std::errc::io_error));
    return listingFromKernelTable(table);
}

// Columns: IP address, HW type, Flags, HW address, Mask, Device; the first line names them.
std::string NeighbourCache::listingFromKernelTable(std::string_view table) {
    std::istringstream lines{std::string(table)};
    std::string line, listing;
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
        std::istringstream columns(line);
        std::string ip, type, flags, hardware, mask, device;
        if (!(columns >> ip >> type >> flags >> hardware >> mask >> device)) continue;
        const bool complete = (std::strtoul(flags.c_str(), nullptr, 16) & completeFlag) != 0;
        listing += "? (" + ip + ") at " + (complete ? hardware + " [ether]" : "<incomplete>") + " on " + device + "\n";
    }
    return listing;
}

std::expected<std::string, std::error_code> NeighbourCache::runArpTool(const std::vector<std::string>& command,
                                                                       std::chrono::milliseconds timeout) {
    if (command.empty()) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    std::array<int, 2> pipeEnds{};
    if (::pipe2(pipeEnds.data(), O_CLOEXEC) != 0) return std::unexpected(lastError());
    FileDescriptor readEnd(pipeEnds[0]), writeEnd(pipeEnds[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> argv;
    for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::unexpected(std::error_code(spawned, std::generic_category()));
    writeEnd.reset();

    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool timedOut = false;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd ready{readEnd.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            timedOut = polled == 0;
            break;
        }
        std::array<char, 4096> buffer;
        const ssize_t got = ::read(readEnd.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(buffer.data(), static_cast<std::size_t>(got));
    }
    if (timedOut) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return std::unexpected(std::make_error_code(std::errc::timed_out));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::unexpected(std::make_error_code(std::errc::io_error));
    }
    return output;
}

}  // namespace tolva::platform
