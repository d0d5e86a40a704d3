/*
 * Reads the server's address and keys from a JSON resource and builds request addresses from them.
 * load finds and reads the file, then leaves every check of its content to decode.
 */
#include "updates/UpdateServerConfig.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "ResourceLocator.h"

namespace tolva {

std::optional<UpdateServerConfig> UpdateServerConfig::decode(std::span<const std::uint8_t> bytes) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object and so fails the next check.
    const auto value = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!value.is_object()) return std::nullopt;
    const auto text = [&](const char* key) -> const std::string* {
        const auto found = value.find(key);
        return found != value.end() && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
    };
    const auto* base = text("baseURL");
    const auto* key = text("publicKey");
    if (!base || !key) return std::nullopt;
    auto url = URL::parse(*base);
    if (!url) return std::nullopt;
    std::optional<std::string> releaseKey;
    // An absent key is accepted and leaves the release key empty, but a key that is present with a
    // null or a number rejects the whole configuration.
    if (value.contains("releasePublicKey")) {
        const auto* release = text("releasePublicKey");
        if (!release) return std::nullopt;
        releaseKey = *release;
    }
    return UpdateServerConfig{std::move(*url), *key, std::move(releaseKey)};
}

std::optional<UpdateServerConfig> UpdateServerConfig::load(const platform::ResourceLocator& resources) {
    const auto file = resources.resource("update-server", "json");
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decode(bytes);
}

bool UpdateServerConfig::isConfigured() const { return baseURL.host() != std::string(placeholderHost); }

// Slashes are trimmed on both sides so that exactly one joins them: a base path "/api/" and
// "/v1/x" give "/api/v1/x". The base's query is dropped first, as the path would otherwise land
// behind it. If the joined text does not parse, the base address itself is returned.
URL UpdateServerConfig::appending(std::string_view path) const {
    auto base = baseURL.withoutQuery();
    while (!base.empty() && base.back() == '/') base.pop_back();
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return URL::parse(base + "/" + std::string(path)).value_or(baseURL);
}

}  // namespace tolva
