#include "daemon/FilterOptions.h"

#include <string_view>

namespace tolva {

std::filesystem::path FilterOptions::defaultApplicationProgram() { return TOLVA_APPLICATION_PROGRAM; }

std::expected<FilterOptions, std::string> FilterOptions::parse(std::span<char* const> arguments) {
    FilterOptions options;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        const auto value = [&]() -> std::expected<std::string, std::string> {
            if (index + 1 >= arguments.size()) return std::unexpected(std::string(argument) + " needs a value");
            return std::string(arguments[++index]);
        };
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--application") {
            auto program = value();
            if (!program) return std::unexpected(program.error());
            options.applicationProgram = *program;
        } else if (argument == "--scenario") {
            auto file = value();
            if (!file) return std::unexpected(file.error());
            options.scenario = *file;
        } else {
            return std::unexpected("unknown argument " + std::string(argument));
        }
    }
    return options;
}

const char* FilterOptions::usage() {
    return "usage: tolva-filter [--application <program>] [--scenario <file>]\n"
           "  --application  the program allowed to connect as the application\n"
           "  --scenario     a file of simulated flows to play\n";
}

}  // namespace tolva
