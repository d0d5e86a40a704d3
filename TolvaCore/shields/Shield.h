#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RawValue.h"
#include "foundation/UUID.h"
#include "rules/BuiltInRuleIDs.h"

namespace tolva {

namespace platform {
class ResourceLocator;
}

// A content category the user switches on as a whole. The declared order is significant: it is
// the matching order, the order of the shield file's sections and of stored settings.
enum class Shield { nsfw, gambling, drugs, gaming, adsTrackers, malwareScams, socialMedia };

template <>
inline constexpr auto enumCases<Shield> = std::to_array<EnumCase<Shield>>({
    {Shield::nsfw, "nsfw"},
    {Shield::gambling, "gambling"},
    {Shield::drugs, "drugs"},
    {Shield::gaming, "gaming"},
    {Shield::adsTrackers, "adsTrackers"},
    {Shield::malwareScams, "malwareScams"},
    {Shield::socialMedia, "socialMedia"},
});

// One built-in downloadable block list. The application caches it as "<id>.txt".
struct ShieldSource {
    std::string id;
    std::string name;
    std::string url;
    std::string licence;
    std::string homepage;

    friend bool operator==(const ShieldSource&, const ShieldSource&) = default;
};

// The operations of `Shield` (an enumeration cannot carry them itself).
namespace Shields {

// The deciding rule reported when Safari-only browsing denies a flow.
inline constexpr UUID safariOnlyRuleID = BuiltInRuleIDs::safariOnly;

// The shields the child-safety switch turns on and off together.
inline constexpr std::array childSafetyShields{Shield::nsfw, Shield::gambling, Shield::drugs, Shield::gaming};

// The pseudo-rule reported when this shield denies a flow: B10C0000-0000-4000-8000-0000000001NN,
// NN = 01 to 07 in declared order.
constexpr UUID ruleID(Shield shield) { return BuiltInRuleIDs::shield(static_cast<std::size_t>(shield)); }

// The shield whose `ruleID` this is; nothing for any other identifier.
std::optional<Shield> fromRuleID(const UUID& id);

// The shield's name in the user's language: "NSFW Shield", "Gambling Shield", ...
std::string displayName(Shield shield);

// Whether this shield, when enabled, lets the bypass guard (DNS-over-HTTPS resolvers) act.
constexpr bool activatesBypassGuard(Shield shield) {
    return shield != Shield::adsTrackers && shield != Shield::malwareScams;
}

// The built-in lists that feed this shield, in download order.
const std::vector<ShieldSource>& sources(Shield shield);
// The list of DNS-over-HTTPS resolvers behind the bypass guard; it belongs to no shield.
const ShieldSource& bypassGuardSource();

// The name of the list that ships inside the shared module for this shield, if any.
std::optional<std::string_view> curatedListName(Shield shield);
// The parsed names of that shipped list; empty when the shield has none or the resource is
// missing or not UTF-8.
std::vector<std::string> curatedNames(Shield shield, const platform::ResourceLocator& resources);
// The same, from the shared module's own resource folder.
std::vector<std::string> curatedNames(Shield shield);

// Whether the app with this signing identifier (its package, Flatpak id or snap name) is a web
// browser other than the system's own (or one of its helper processes, "<browser id>.<anything>").
// Exact, case-sensitive.
bool isOtherBrowser(std::optional<std::string_view> bundleID);
// Whether a typed text names another browser as a word ("block Chrome!", "microsoft-edge").
bool mentionsOtherBrowser(std::string_view text);

}  // namespace Shields
}  // namespace tolva
