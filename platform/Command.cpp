/*
 * Runs a program and collects its output. runCommand makes a pipe for the output and a socket pair
 * for the input, spawns the child with them as its standard streams, sends the input, then polls
 * and reads until the output ends or the deadline passes, and finally reaps the child. The order
 * matters: the parent must drop its copies of the child's ends before it reads, and the input is
 * sent before any output is read.
 */
#include "Command.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

extern char** environ;

namespace tolva::platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Owns one descriptor, with -1 for none, so that each early return from runCommand closes the ends
// opened so far.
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

// Writes all of `input`; a program that exits without reading it is no error of ours (and no
// SIGPIPE: the input end is a socket written with MSG_NOSIGNAL).
void writeAll(int fd, std::string_view input) {
    while (!input.empty()) {
        const ssize_t wrote = ::send(fd, input.data(), input.size(), MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        input.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

}  // namespace

std::expected<CommandResult, std::error_code> runCommand(const std::vector<std::string>& command,
                                                         const CommandOptions& options) {
    if (command.empty()) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    std::array<int, 2> outPipe{}, inPipe{};  // inPipe[1] is ours, inPipe[0] the program's
    if (::pipe2(outPipe.data(), O_CLOEXEC) != 0) return std::unexpected(lastError());
    FileDescriptor outRead(outPipe[0]), outWrite(outPipe[1]);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inPipe.data()) != 0) return std::unexpected(lastError());
    FileDescriptor inRead(inPipe[0]), inWrite(inPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe and socket ends are close-on-exec, but the copies made by dup2 are not, so the
    // program keeps its standard streams and loses the originals.
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    if (options.captureErrors) {
        posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) return std::unexpected(std::error_code(spawned, std::generic_category()));
    // While the parent holds a write end, the pipe cannot report end of file, and the loop below
    // would run on to the deadline.
    outWrite.reset();
    inRead.reset();
    // Scripts fit the socket's buffer; a longer input would need the output read meanwhile.
    writeAll(inWrite.get(), options.input);
    // Closing gives the program end of file on its standard input; one that reads to the end would
    // otherwise wait for more.
    inWrite.reset();

    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool timedOut = false;
    bool readFailed = false;
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than 1 ms left counts as none. Stopping here also
        // keeps a negative time-out from poll, which would wait without limit.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd ready{outRead.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            timedOut = polled == 0;
            readFailed = polled < 0;
            break;
        }
        std::array<char, 4096> buffer;
        const ssize_t got = ::read(outRead.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        // Zero means end of file: the last write end is closed, including those passed on to the
        // program's own children.
        if (got <= 0) break;
        output.append(buffer.data(), static_cast<std::size_t>(got));
    }
    if (timedOut || readFailed) ::kill(child, SIGKILL);
    int status = 0;
    // A killed child must be reaped too, or it would remain as a zombie.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut) return std::unexpected(std::make_error_code(std::errc::timed_out));
    if (readFailed) return std::unexpected(std::make_error_code(std::errc::io_error));
    // An exit code passes through as it is; death by SIGKILL, signal 9, gives 137.
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return CommandResult{exitStatus, std::move(output)};
}

}  // namespace tolva::platform
