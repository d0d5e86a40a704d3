#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolva::platform {

// What a desktop entry (a ".desktop" file, which any package or user may write) says about the
// program it starts: the Exec, TryExec and Icon keys of its [Desktop Entry] group.
struct DesktopEntry {
    std::optional<std::string> exec;
    std::optional<std::string> tryExec;
    std::optional<std::string> icon;

    static DesktopEntry parse(std::string_view text);
    // The program a command (Exec=, TryExec=) runs: its first word, quotes removed, past an "env"
    // and its variable settings; nothing for an empty command.
    static std::optional<std::string> commandProgram(std::string_view command);

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

}  // namespace tolva::platform
