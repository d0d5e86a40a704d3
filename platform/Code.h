#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "CodeImage.h"

namespace tolva::platform {

// What a sandboxed process says it is. It is only a claim: the code's signing layer checks it
// against the file that runs before it names the app.
struct SandboxClaim {
    enum class Kind { flatpak, snap };

    Kind kind = Kind::flatpak;
    // The Flatpak application id, or the snap's name.
    std::string appID;
    // Flatpak only: the host folders the sandbox shows as /app and as /usr.
    std::string appPath;
    std::string runtimePath;

    friend bool operator==(const SandboxClaim&, const SandboxClaim&) = default;
};

// The code of a running process, or of an executable file.
struct Code {
    // The executable's path as the kernel names it (bytes, not necessarily UTF-8); empty when
    // unknown. A file replaced while it ran keeps the path it was started from.
    std::string path;
    // The bytes that run, held open; absent when the file could not be opened.
    std::optional<CodeImage> image;
    std::optional<SandboxClaim> sandbox;
    // The user the process runs as, when known.
    std::optional<std::uint32_t> ownerUID;
};

}  // namespace tolva::platform
