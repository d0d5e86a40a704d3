#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/URL.h"

// The fixed facts about the local model server that the assistant talks to, and the pure rules
// that judge its installation, version and models.
namespace tolva::Ollama {

// Plain HTTP to the IPv4 loopback address; the server listens on no other by default.
const URL& baseURL();
// The server's address for the host setting its own program reads (OLLAMA_HOST: "host:port",
// "http://host:port", ":port"): always the loopback address, on the setting's port when it names a
// valid one. A server elsewhere is not one this computer's assistant may talk to.
URL serverURL(std::optional<std::string_view> hostSetting);
inline constexpr std::string_view defaultModel = "gemma4:e2b";

// The oldest server version that is accepted.
inline constexpr std::string_view minimumVersion = "0.20.0";
// About how many bytes the default model's download takes, shown before it starts.
inline constexpr std::int64_t modelDownloadBytes = 4'590'000'000;
// The server maker's download page for this platform.
const URL& downloadURL();
inline constexpr std::string_view pullCommand = "ollama pull gemma4:e2b";
// The maker's documented install command for this platform, for the user to run in a terminal.
inline constexpr std::string_view installCommand = "curl -fsSL https://ollama.com/install.sh | sh";
// Where an installed server is looked for, in order; "~" stands for the user's home. The other
// platform's places come first, then the install script's program and service, distribution
// packages and an install in the user's own folder.
inline constexpr std::array<std::string_view, 8> executablePaths = {
    "/Applications/Ollama.app",
    "~/Applications/Ollama.app",
    "/usr/local/bin/ollama",
    "/opt/homebrew/bin/ollama",
    "/usr/bin/ollama",
    "~/.local/bin/ollama",
    "/etc/systemd/system/ollama.service",
    "/usr/lib/systemd/system/ollama.service",
};
// Where a server program that can be started is looked for, in order; "~" stands for the home.
inline constexpr std::array<std::string_view, 3> programPaths = {
    "/usr/local/bin/ollama",
    "/usr/bin/ollama",
    "~/.local/bin/ollama",
};
// The identity of the server application's code, for the built-in rule that lets it fetch models.
inline constexpr std::string_view teamID = "3MU9H2V9Y9";
inline constexpr std::array<std::string_view, 2> bundleIDs = {"com.electron.ollama", "ai.ollama.ollama"};
// Where the server fetches its models from.
inline constexpr std::string_view host = "ollama.com";

// Whether an installation is found: every "~" of a path is replaced by `home`, and `exists` is
// asked about the paths in order until it says yes.
bool findExecutable(std::string_view home, const std::function<bool(const std::string& path)>& exists);
// The first of `programPaths` (with "~" replaced) for which `runnable` holds; nothing when none does.
std::optional<std::string> findProgram(std::string_view home,
                                       const std::function<bool(const std::string& path)>& runnable);

// The numbers of a version text: the part before any "-" suffix, split at "."; a piece that is
// no decimal integer counts as 0.
std::vector<std::int64_t> versionComponents(std::string_view version);

// Whether `version` is older than `other`, position by position, a missing position counting
// as 0 ("0.20" equals "0.20.0").
bool isOlder(std::string_view version, std::string_view other);

// Whether `names` holds `model`; a name without a tag means its ":latest" tag.
bool hasModel(std::string_view model, const std::vector<std::string>& names);

}  // namespace tolva::Ollama
