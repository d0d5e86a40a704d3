#include "connections/HostSummary.h"

#include "foundation/Localization.h"
#include "naming/ConnectionFilter.h"
#include "naming/PassiveDNSPolicy.h"
#include "net/IPAddress.h"
#include "shields/BrandCatalog.h"

namespace sentora {

bool HostSummary::isLookupRow() const { return tolva::ConnectionFilter::isDNSPort(port); }

const std::string& HostSummary::destination() const {
    const auto& shown = name();
    return shown ? *shown : ip;
}

std::string HostSummary::title() const {
    // Row for an app's DNS queries to a resolver IP.
    if (isLookupRow()) return tolva::localizedFormat("DNS lookups via %@", {ip});
    return destination();
}

bool HostSummary::isLocal() const {
    const auto address = tolva::IPAddress::parse(ip);
    return address && address->isPrivate();
}

std::optional<std::string> HostSummary::country() const {
    if (!geo || isLocal()) return std::nullopt;
    return geo->country;
}

std::optional<std::string> HostSummary::companyName() const {
    if (!brand) return std::nullopt;
    if (auto relay = tolva::PassiveDNSPolicy::privateRelayName(name())) return brand->name + " · " + *relay;
    return brand->name;
}

void HostSummary::refreshBrand() {
    std::optional<std::string_view> owner;
    if (geo && geo->asnOrg) owner = *geo->asnOrg;
    const auto& names = name();
    brand = tolva::BrandCatalog::brand(names ? std::optional<std::string_view>(*names) : std::nullopt, owner);
}

}  // namespace sentora
