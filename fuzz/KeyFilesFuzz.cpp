#include "DesktopEntry.h"
#include "FuzzTarget.h"
#include "KeyFile.h"
#include "SandboxClaim.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A value handed over is one line without blanks around it.
bool isTrimmedLine(std::string_view text) {
    return text.find('\n') == std::string_view::npos &&
           (text.empty() || (!isBlank(text.front()) && !isBlank(text.back())));
}

}  // namespace

// Key files that other programs and users write: the .flatpak-info at the root of a sandbox, which
// names the app a process claims to be, and the desktop entries that name programs and icons.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    using namespace tolva::platform;
    const auto text = fuzz::text(data, size);
    readKeyFile(text, [](std::string_view group, std::string_view key, std::string_view value) {
        fuzz::require(group.find('\n') == std::string_view::npos, "a group is named on one line");
        fuzz::require(isTrimmedLine(key) && isTrimmedLine(value), "keys and values are trimmed lines");
        fuzz::require(key.find('=') == std::string_view::npos, "a key ends at its first \"=\"");
    });

    if (const auto claim = flatpakClaim(text)) {
        const auto& id = claim->appID;
        fuzz::require(!id.empty() && id.find('/') == std::string::npos && id.find("..") == std::string::npos &&
                          id.front() != '.' && id.back() != '.',
                      "a Flatpak app id is a reverse domain name, never a path");
    }

    const auto entry = DesktopEntry::parse(text);
    for (const auto& command : {entry.exec, entry.tryExec}) {
        if (!command) continue;
        fuzz::require(isTrimmedLine(*command), "a command is a trimmed line");
        if (const auto program = DesktopEntry::commandProgram(*command))
            fuzz::require(!program->empty(), "a command's program has a name");
    }
    (void)DesktopEntry::commandProgram(text);
    return 0;
}
