/*
 * Copies three switches between the full filter settings and a small JSON file. One field table
 * drives both directions: write encodes the object through it, and read decodes through it after a
 * read capped at maximumSize.
 */
#include "provider/StoredStance.h"

#include "AtomicFile.h"
#include "KernelFiles.h"
#include "json/FieldCoding.h"
#include "settings/FilterSettings.h"

namespace tolva {
namespace {

// These strings are the keys in the file, so renaming one breaks the match with files already
// written.
constexpr auto stanceFields = JSON::fields<StoredStance>(JSON::field("enforcing", &StoredStance::enforcing),
                                                         JSON::field("defaultAllow", &StoredStance::defaultAllow),
                                                         JSON::field("killSwitch", &StoredStance::killSwitch));

}  // namespace

StoredStance StoredStance::of(const FilterSettings& settings) {
    return {.enforcing = settings.enforcing, .defaultAllow = settings.defaultAllow, .killSwitch = settings.killSwitch};
}

void StoredStance::applyTo(FilterSettings& settings) const {
    settings.enforcing = enforcing;
    settings.defaultAllow = defaultAllow;
    settings.killSwitch = killSwitch;
}

// An unreadable file and undecodable text both give nullopt, so the caller cannot tell them apart.
std::optional<StoredStance> StoredStance::read(const std::filesystem::path& file) {
    const auto text = platform::readUntrustedFile(file, maximumSize);
    if (!text) return std::nullopt;
    return JSON::decode<StoredStance>(JSON::bytesOf(*text));
}

std::expected<void, std::error_code> StoredStance::write(const std::filesystem::path& file, mode_t mode) const {
    return platform::AtomicFile::write(file, JSON::encode(*this), mode);
}

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::StoredStance, tolva::stanceFields);
