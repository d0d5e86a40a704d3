#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "flow/ProcessLiveness.h"

namespace tolva {

// The starts of the processes that rules until their app quits belong to, as the filter judged
// them when the rules came (in clock ticks since boot, which no step of the wall clock moves),
// kept beside the database for the next run in the same boot: judged afresh after a clock step,
// a running program would seem to have started after its rule was made, and lose the rule.
//
// The file is text: the boot's identifier on the first line, then one start per line as
// "<pid> <rule creation in seconds since 1970> <start ticks>".
struct KnownStartsFile {
    static constexpr std::string_view fileName = "process-starts";
    static constexpr std::size_t maximumSize = 4 << 20;  // far more starts than rules tied to a process

    // The starts kept for `bootID`; none when the file is missing, unreadable or of another boot.
    static std::vector<ProcessLiveness::KnownStart> read(const std::filesystem::path& file, const std::string& bootID);
    static std::expected<void, std::error_code> write(const std::filesystem::path& file, const std::string& bootID,
                                                      const std::vector<ProcessLiveness::KnownStart>& starts,
                                                      mode_t mode);
};

}  // namespace tolva
