/*
 * Turns a signed answer of the update service into an AppRelease, or into nothing. The signature
 * is checked over the raw bytes before any JSON is decoded; the decoded fields then pass the
 * format, version, address and digest checks, and the release is built only after the last of
 * them. Payload is the intermediate form, and payloadFields ties its members to the JSON keys.
 */
#include "updates/SignedRelease.h"

#include <algorithm>
#include <string>

#include "foundation/Ed25519.h"
#include "json/FieldCoding.h"

namespace tolva {
namespace SignedRelease {

// The payload as the service writes it; every key is required.
struct Payload {
    std::int64_t v = 0;
    std::string kind;
    std::string version;
    std::int64_t build = 0;
    std::string url;
    std::string sha256;
    std::string notes;
    std::string min_os;
    std::int64_t published = 0;
};

}  // namespace SignedRelease

TOLVA_JSON_DECLARE_CODING(SignedRelease::Payload);

namespace {

using SignedRelease::Payload;

constexpr auto payloadFields = JSON::fields<Payload>(
    JSON::field("v", &Payload::v), JSON::field("kind", &Payload::kind), JSON::field("version", &Payload::version),
    JSON::field("build", &Payload::build), JSON::field("url", &Payload::url), JSON::field("sha256", &Payload::sha256),
    JSON::field("notes", &Payload::notes), JSON::field("min_os", &Payload::min_os),
    JSON::field("published", &Payload::published));

// A SHA-256 digest has 32 bytes, each written as two hexadecimal digits.
constexpr std::size_t digestLength = 64;

// Read from the text as written as well: the URL parser lower-cases "HTTPS" and finds a host in
// "https:/name" and "https:///name".
bool isHTTPSWithHost(std::string_view text, const URL& url) {
    constexpr std::string_view prefix = "https://";
    if (!text.starts_with(prefix)) return false;
    const std::string_view rest = text.substr(prefix.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    return !authority.empty() && url.host().has_value();
}

bool isLowercaseHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::SignedRelease::Payload, payloadFields);

namespace tolva::SignedRelease {

std::optional<AppRelease> verify(std::span<const std::uint8_t> payload, std::span<const std::uint8_t> signature,
                                 std::span<const std::uint8_t> publicKey) {
    if (!Ed25519::verify(payload, signature, publicKey)) return std::nullopt;
    const auto fields = JSON::decode<Payload>(payload);
    // A payload with a valid signature but another format or kind stops here, before its other
    // fields are interpreted.
    if (!fields || fields->v != 1 || fields->kind != "release") return std::nullopt;
    auto version = AppVersion::parse(fields->version);
    if (!version) return std::nullopt;
    const auto url = URL::parse(fields->url);
    if (!url || !isHTTPSWithHost(fields->url, *url)) return std::nullopt;
    // UpdateCheck::verifyDownload compares digests as exact text, so an upper-case or shortened
    // one could never match a download.
    if (fields->sha256.size() != digestLength || !std::ranges::all_of(fields->sha256, isLowercaseHex)) {
        return std::nullopt;
    }
    return AppRelease{.version = std::move(*version),
                      .build = fields->build,
                      .url = *url,
                      .sha256 = fields->sha256,
                      .notes = fields->notes,
                      .minOS = fields->min_os,
                      .published = Date{static_cast<double>(fields->published)}};
}

}  // namespace tolva::SignedRelease
