#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tolva::platform {

// What a finished program left: its exit status (128 + signal when a signal ended it) and what
// it wrote.
struct CommandResult {
    int status = 0;
    std::string output;
};

struct CommandOptions {
    std::string_view input;     // written to the program's standard input, then closed
    bool captureErrors = true;  // standard error joins the output; else it is discarded
    std::chrono::milliseconds timeout{10'000};
};

// Runs `command` (argv[0] is a path) and waits for it; the program is killed when it outlives the
// time-out. An error only when it cannot be started, its output cannot be read or it timed out.
std::expected<CommandResult, std::error_code> runCommand(const std::vector<std::string>& command,
                                                         const CommandOptions& options = {});

}  // namespace tolva::platform
