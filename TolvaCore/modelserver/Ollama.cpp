/*
 * Works out where a local Ollama server listens, whether the program is installed, how versions
 * compare and whether a model is present. File checks come in as callbacks and the other facts as
 * arguments, so the logic itself touches neither disk nor network. Unreadable input leads to a
 * default, such as the base address or a version component of 0, and not to an error.
 */
#include "modelserver/Ollama.h"

#include <algorithm>
#include <charconv>

#include "foundation/Text.h"

namespace tolva::Ollama {
namespace {

constexpr std::string_view latestTag = ":latest";

std::int64_t componentValue(std::string_view piece) {
    // Removed by hand because std::from_chars accepts no plus sign.
    if (piece.starts_with('+')) piece.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The piece must be a number to its end: "12" gives 12, while "12a", an empty piece or a value
    // too large for 64 bits gives 0.
    const bool whole = !piece.empty() && error == std::errc() && end == piece.data() + piece.size();
    return whole && value >= 0 ? value : 0;
}

// `path` with every "~" replaced by `home`.
std::string expanded(std::string_view path, std::string_view home) {
    std::string result;
    for (const char c : path) {
        if (c == '~') {
            result += home;
        } else {
            result += c;
        }
    }
    return result;
}

// A name without a colon means the latest tag: "llama3" becomes "llama3:latest", and "llama3:8b"
// stays as it is.
std::string withTag(std::string_view name) {
    std::string completed(name);
    if (name.find(':') == std::string_view::npos) completed += latestTag;
    return completed;
}

}  // namespace

const URL& baseURL() {
    static const URL url = URL::fixed("http://127.0.0.1:11434");
    return url;
}

const URL& downloadURL() {
    static const URL url = URL::fixed("https://ollama.com/download/linux");
    return url;
}

URL serverURL(std::optional<std::string_view> hostSetting) {
    if (!hostSetting || hostSetting->empty()) return baseURL();
    std::string_view setting = *hostSetting;
    if (const auto scheme = setting.find("://"); scheme != std::string_view::npos) setting.remove_prefix(scheme + 3);
    setting = setting.substr(0, setting.find('/'));
    // The last colon counts, as an IPv6 host such as "[::1]:8080" has colons of its own.
    const auto colon = setting.rfind(':');
    if (colon == std::string_view::npos) return baseURL();
    const std::string_view digits = setting.substr(colon + 1);
    unsigned port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535) {
        return baseURL();
    }
    return URL::fixed("http://127.0.0.1:" + std::to_string(port));
}

bool findExecutable(std::string_view home, const std::function<bool(const std::string& path)>& exists) {
    return std::ranges::any_of(executablePaths, [&](std::string_view path) { return exists(expanded(path, home)); });
}

std::optional<std::string> findProgram(std::string_view home,
                                       const std::function<bool(const std::string& path)>& runnable) {
    for (const std::string_view path : programPaths) {
        // The order of programPaths is the order of preference, as the first runnable path is
        // returned.
        if (auto program = expanded(path, home); runnable(program)) return program;
    }
    return std::nullopt;
}

std::vector<std::int64_t> versionComponents(std::string_view version) {
    // Only the part before the first hyphen counts, so "0.5.1-rc2" gives 0, 5, 1 and ranks equal
    // to "0.5.1".
    const auto releasePieces = text::splitDroppingEmpty(version, "-");
    const std::string release = releasePieces.empty() ? std::string() : releasePieces.front();
    std::vector<std::int64_t> components;
    for (const auto& piece : text::splitDroppingEmpty(release, ".")) components.push_back(componentValue(piece));
    return components;
}

bool isOlder(std::string_view version, std::string_view other) {
    const auto a = versionComponents(version);
    const auto b = versionComponents(other);
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        // Missing components count as 0, so neither of "1.2" and "1.2.0" is older. Numbers are
        // compared, not text, which puts 0.9 before 0.10.
        const std::int64_t x = i < a.size() ? a[i] : 0;
        const std::int64_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y;
    }
    return false;
}

bool hasModel(std::string_view model, const std::vector<std::string>& names) {
    const std::string wanted = withTag(model);
    return std::ranges::any_of(names, [&](const std::string& name) { return withTag(name) == wanted; });
}

}  // namespace tolva::Ollama
