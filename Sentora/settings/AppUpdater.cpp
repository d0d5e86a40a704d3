/*
 * Picks the localised sentence for the kind of change and fills in the version.
 */
#include "settings/AppUpdater.h"

#include "foundation/Localization.h"

namespace sentora {

std::string releaseHeadline(const tolva::AppRelease& release, tolva::AppVersion::Kind kind) {
    using Kind = tolva::AppVersion::Kind;
    const auto version = release.version.description();
    switch (kind) {
        case Kind::major: return tolva::localizedFormat("Vigila %@ is available — a major new version.", {version});
        case Kind::minor: return tolva::localizedFormat("Vigila %@ is available — new features.", {version});
        // A fix leaves the switch for the last return, which also gives a value outside the
        // enumeration a headline.
        case Kind::fix: break;
    }
    return tolva::localizedFormat("Vigila %@ is available — fixes and improvements.", {version});
}

}  // namespace sentora
