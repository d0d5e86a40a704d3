#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tolva::testing {

// A program the test runs as a process of its own, killed and collected at the end. Once the
// constructor returns, the process runs the program (the spawn waits for the exec). In a process
// group of its own, everything it starts is killed with it.
class SpawnedProcess {
public:
    enum class Group { inherited, own };

    explicit SpawnedProcess(std::vector<std::string> arguments, Group group = Group::inherited) : group_(group) {
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (group == Group::own) {
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
            posix_spawnattr_setpgroup(&attributes, 0);
        }
        const int error = posix_spawn(&pid_, argv[0], nullptr, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        if (error != 0) throw std::runtime_error("cannot run " + arguments.front());
    }
    ~SpawnedProcess() { stop(); }
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Kills the process and collects it, so its id is free again.
    void stop() {
        if (pid_ <= 0) return;
        kill(group_ == Group::own ? -pid_ : pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    Group group_;
    pid_t pid_ = -1;
};

}  // namespace tolva::testing
