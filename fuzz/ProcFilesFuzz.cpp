#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "KernelFiles.h"
#include "MountTable.h"
#include "SandboxClaim.h"

namespace {

using namespace tolva;

// The arguments, NUL-joined, are the file (its last NUL aside).
void argumentsAreTheFile(std::string_view content) {
    const auto arguments = platform::splitCommandLine(content);
    std::string joined;
    for (const auto& argument : arguments) joined.append(argument).push_back('\0');
    if (!content.empty() && content.back() != '\0') joined.pop_back();
    fuzz::require(joined == content, "a command line splits into its arguments and nothing else");
}

bool holds(std::string_view mountPoint, std::string_view path) {
    return mountPoint == "/" || path == mountPoint || (path.starts_with(mountPoint) && path[mountPoint.size()] == '/');
}

void mountsAreFound(std::string_view content) {
    const auto table = platform::MountTable::parse(content);
    std::size_t checked = 0;
    for (const auto& mount : table.mounts()) {
        if (++checked > 64) break;  // each look-up walks the table
        fuzz::require(mount.mountPoint.starts_with('/'), "a mount point is absolute");
        const auto* visible = table.mountAt(mount.mountPoint);
        fuzz::require(visible && visible->mountPoint == mount.mountPoint, "a mount point is found");
        const auto* holding = table.mountHolding(mount.mountPoint + "/file", mount.device());
        fuzz::require(holding && holds(holding->mountPoint, mount.mountPoint + "/file"),
                      "a file below a mount point lies in the mount found for it");
    }
}

}  // namespace

// What /proc tells of another process, in text that process partly chooses: its stat line (the
// command name is its own), its command line, its mount table (its mount points are its own when
// it has a mount namespace) and its AppArmor label.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = fuzz::text(data, size);
    if (const auto stat = platform::parseProcessStatLine(text)) {
        fuzz::require(text.substr(text.rfind(')') + 1).find(stat->state) != std::string_view::npos,
                      "the state is read after the command name");
    }
    argumentsAreTheFile(text);
    mountsAreFound(text);
    if (const auto claim = platform::snapClaimFromLabel(text)) {
        fuzz::require(text.find("snap." + claim->appID + ".") != std::string_view::npos,
                      "a snap's name is the one its label holds");
    }
    return 0;
}
