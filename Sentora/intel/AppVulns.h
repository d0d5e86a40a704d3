#pragma once

#include <string>
#include <vector>

#include "foundation/Date.h"
#include "identity/AppIdentity.h"
#include "threats/CVERecord.h"

namespace sentora {

// The known flaws of one app at the version installed when it was looked up.
struct AppVulns {
    std::string appKey;
    tolva::AppIdentity app;
    // What installs the app: its package or Flatpak identifier.
    std::string bundleID;
    // The installed upstream version the look-up asked for.
    std::string version;
    // Known-exploited first, then the highest score (none counts 0).
    std::vector<tolva::CVERecord> cves;
    tolva::Date checked;

    // Records listed in the known-exploited catalogue.
    int exploitedCount() const;
    // The highest score among the records that have one; 0 when none has.
    double maxScore() const;

    // Puts records in the order `cves` keeps; the order among equals stays.
    static void order(std::vector<tolva::CVERecord>& records);
    // Apps to show: more exploited flaws first, then the higher highest score, then by key so that
    // equals keep their place between draws.
    static bool showsBefore(const AppVulns& left, const AppVulns& right);

    friend bool operator==(const AppVulns&, const AppVulns&) = default;
};

}  // namespace sentora
