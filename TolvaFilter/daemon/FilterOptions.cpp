/*
 * Turns the daemon's argument list into a FilterOptions, or into a message saying which argument
 * was wrong. parse starts from the struct's defaults and walks the arguments once from the left,
 * so a repeated option keeps its last value and the first bad argument ends the walk. What depends
 * on two options together is checked after the walk.
 */
#include "daemon/FilterOptions.h"

#include <charconv>
#include <string_view>

#include "kernel/MarkBits.h"

namespace tolva {

std::filesystem::path FilterOptions::defaultApplicationProgram() { return TOLVA_APPLICATION_PROGRAM; }

std::expected<FilterOptions, std::string> FilterOptions::parse(std::span<char* const> arguments) {
    FilterOptions options;
    // Index 0 is the name the program was started by, not an option.
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        // Takes the argument after the option and moves index onto it, so the loop's own step then
        // passes it. For "--queue 5" at indices 1 and 2 it returns "5", leaves index at 2, and the
        // loop goes on at 3. The argument is taken as it stands, even when it begins with dashes.
        const auto value = [&]() -> std::expected<std::string, std::string> {
            if (index + 1 >= arguments.size()) return std::unexpected(std::string(argument) + " needs a value");
            return std::string(arguments[++index]);
        };
        if (argument == "--help" || argument == "-h") {
            // The walk goes on after this, so a wrong argument behind --help still makes parse
            // fail.
            options.help = true;
        } else if (argument == "--application") {
            auto program = value();
            if (!program) return std::unexpected(program.error());
            // The installed default may come later; a program named here is meant to be there.
            std::error_code error;
            // With an error code this overload reports failure through its result instead of
            // throwing. A folder is refused without a system message, because looking it up was no
            // error.
            if (!std::filesystem::is_regular_file(*program, error)) {
                return std::unexpected("no program at " + *program + (error ? ": " + error.message() : ""));
            }
            options.applicationProgram = *program;
        } else if (argument == "--simulated") {
            options.simulated = true;
        } else if (argument == "--scenario") {
            auto file = value();
            if (!file) return std::unexpected(file.error());
            options.scenario = *file;
            options.simulated = true;
        } else if (argument == "--queue" || argument == "--peek-queue") {
            auto text = value();
            if (!text) return std::unexpected(text.error());
            // A reference to the chosen field, so both options share one parser and differ only in
            // where the number lands.
            auto& number = argument == "--queue" ? options.queueNumber : options.peekQueueNumber;
            // Parsing straight into a 16-bit field makes 70000 a range error instead of a wrapped
            // number. The check of `end` refuses trailing text such as "70x", which from_chars
            // alone would accept as 70.
            const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
            if (text->empty() || error != std::errc() || end != text->data() + text->size()) {
                return std::unexpected("not a queue number: " + *text);
            }
        } else if (argument == "--mark-mask") {
            auto text = value();
            if (!text) return std::unexpected(text.error());
            auto marks = MarkBits::parse(*text);
            if (!marks) return std::unexpected(marks.error());
            options.markMask = marks->mask();
        } else if (argument == "--no-bpf") {
            options.bpf = false;
        } else {
            return std::unexpected("unknown argument " + std::string(argument));
        }
    }
    // Compared only here because either option may come last, and because a default can clash too:
    // "--queue 7048" alone is refused while the peek queue keeps its 7048.
    if (options.queueNumber == options.peekQueueNumber) {
        return std::unexpected("--queue and --peek-queue name the same queue " + std::to_string(options.queueNumber));
    }
    return options;
}

// The defaults are written out in this text, so a changed default in the struct has to be changed
// here as well.
const char* FilterOptions::usage() {
    return "usage: tolva-filter [--application <program>] [--simulated] [--scenario <file>]\n"
           "                    [--queue <number>] [--peek-queue <number>] [--mark-mask <mask>]\n"
           "                    [--no-bpf]\n"
           "  --application  the program allowed to connect as the application\n"
           "  --simulated    decide simulated flows instead of the machine's own\n"
           "  --scenario     a file of simulated flows to play (implies --simulated)\n"
           "  --queue        the kernel packet queue of new flows (default 7047)\n"
           "  --peek-queue   the kernel packet queue of connections' first bytes (default 7048)\n"
           "  --mark-mask    the packet-mark bits the verdicts may use (default 0x700000; a third\n"
           "                 bit lets the filter read connections' first bytes)\n"
           "  --no-bpf       find the process behind a flow without BPF programs\n"
           "SIGTERM, SIGINT and SIGHUP stop it and remove its rules. The environment may name other\n"
           "folders than the installed ones: TOLVA_GROUP_DIR the shared folder (rules, settings;\n"
           "/var/lib/tolva), TOLVA_LINK_DIR the folder of the application's socket (/run/tolva).\n";
}

}  // namespace tolva
