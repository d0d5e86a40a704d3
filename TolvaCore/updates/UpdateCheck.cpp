/*
 * Decides without side effects: the caller passes in the current time, the last check, the running
 * version and the downloaded bytes, and gets back an answer to act on.
 */
#include "updates/UpdateCheck.h"

#include "foundation/SHA256.h"

namespace tolva::UpdateCheck {
namespace {

constexpr double checkInterval = 86'400;

}  // namespace

Outcome outcome(const AppRelease& release, const AppVersion& currentVersion, std::int64_t currentBuild) {
    // A change of version decides first; the build numbers count only between equal versions.
    if (const auto kind = AppVersion::changeKind(currentVersion, release.version)) {
        return Outcome::available(release, *kind);
    }
    // With equal versions, build 41 running and 42 released gives a fix; 42 against 42 is up to
    // date.
    if (release.version == currentVersion && currentBuild < release.build) {
        return Outcome::available(release, AppVersion::Kind::fix);
    }
    return Outcome::upToDate();
}

bool isDue(Mode mode, std::optional<Date> lastCheck, Date now) {
    if (mode == Mode::manual) return false;
    return !lastCheck || now.secondsSince(*lastCheck) >= checkInterval;
}

bool verifyDownload(std::span<const std::uint8_t> data, std::string_view expectedDigest) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    return SHA256::hexDigest(bytes) == expectedDigest;
}

}  // namespace tolva::UpdateCheck
