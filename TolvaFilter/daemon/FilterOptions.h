#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "kernel/MarkBits.h"

namespace tolva {

// The filter daemon's command line:
//   tolva-filter [--application <program>] [--simulated] [--scenario <file>] [--queue <number>]
//                [--peek-queue <number>] [--mark-mask <mask>] [--no-bpf]
// --application names the program whose processes may connect as the application (by default
// the installed application). By default the daemon filters the machine's real flows through the
// kernel's packet queues (--queue, --peek-queue, --mark-mask and --no-bpf tune it); --simulated
// runs it on the simulated source instead, and --scenario (which implies it) plays a file of
// simulated flows. The two queues must differ: segments read for inspection would otherwise be
// taken for new flows.
struct FilterOptions {
    std::filesystem::path applicationProgram = defaultApplicationProgram();
    bool simulated = false;
    std::optional<std::filesystem::path> scenario;
    std::uint16_t queueNumber = 7047;
    std::uint16_t peekQueueNumber = 7048;
    std::uint32_t markMask = MarkBits::defaultMask;
    bool bpf = true;
    bool help = false;

    static std::filesystem::path defaultApplicationProgram();
    static std::expected<FilterOptions, std::string> parse(std::span<char* const> arguments);
    static const char* usage();
};

}  // namespace tolva
