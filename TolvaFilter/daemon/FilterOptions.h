#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace tolva {

// The filter daemon's command line:
//   tolva-filter [--application <program>] [--scenario <file>]
// --application names the program whose processes may connect as the application (by default
// the installed application); --scenario plays a file of simulated flows (SimulatedScenario).
struct FilterOptions {
    std::filesystem::path applicationProgram = defaultApplicationProgram();
    std::optional<std::filesystem::path> scenario;
    bool help = false;

    static std::filesystem::path defaultApplicationProgram();
    static std::expected<FilterOptions, std::string> parse(std::span<char* const> arguments);
    static const char* usage();
};

}  // namespace tolva
