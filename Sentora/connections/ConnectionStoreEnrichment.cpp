// Where destinations are and whose they are: locations, companies and reverse names.

#include <QPointer>

#include "connections/ConnectionStore.h"
#include "geo/GeoRefiner.h"
#include "geo/GeoResolver.h"
#include "menubar/MenuTracking.h"

namespace sentora {

std::optional<tolva::GeoResult> ConnectionStore::locate(const HostSummary& summary) const {
    std::vector<std::string> hints;
    if (summary.host) hints.push_back(*summary.host);
    if (summary.resolvedHost) hints.push_back(*summary.resolvedHost);
    if (const auto name = serverNames_.find(summary.ip); name != serverNames_.end()) hints.push_back(name->second);
    return tolva::GeoRefiner::refine(context_.geo.resolve(summary.ip), hints, context_.geo.homeCoord());
}

void ConnectionStore::requestReverseLookup(const HostSummary& summary) {
    if (!reverseLookupsEnabled_) return;
    if (!tolva::GeoRefiner::isAnycast(summary.geo)) return;
    // An address is asked once a run, whatever the answer, refused ones included.
    if (!askedServerName_.insert(summary.ip).second) return;
    QPointer<ConnectionStore> weak(this);
    reverseDNS_.lookup(summary.ip, [weak, address = summary.ip](std::optional<std::string> name) {
        if (!weak || !name) return;
        weak->context_.menuTracking.runOrHold([weak, name = std::move(*name), address] {
            if (weak) weak->applyServerName(name, address);
        });
    });
}

void ConnectionStore::applyServerName(const std::string& name, const std::string& address) {
    serverNames_[address] = name;
    changeRows([&](HostSummary& summary) {
        if (summary.ip != address) return false;
        summary.geo = sharedLocation(locate(summary));
        summary.refreshBrand();
        return true;
    });
}

void ConnectionStore::refreshGeo() {
    changeRows([&](HostSummary& summary) {
        summary.geo = sharedLocation(locate(summary));
        summary.refreshBrand();
        return true;
    });
}

void ConnectionStore::relocate() {
    // The raw location, without name hints: the resolver puts private addresses at home, so
    // local destinations move with it.
    changeRows([&](HostSummary& summary) {
        if (summary.app->teamID == syntheticTeam) return false;
        summary.geo = sharedLocation(context_.geo.resolve(summary.ip));
        summary.refreshBrand();
        return true;
    });
}

}  // namespace sentora
