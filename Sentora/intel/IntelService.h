#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "risk/RiskReport.h"
#include "threats/ThreatAssessment.h"

namespace sentora {

struct AppVulns;
struct Finding;
struct HostSummary;

// Threat feeds, vulnerability look-ups, Safe Browsing and the threat lists sent to the filter;
// what they make of each destination. Lives on the GUI thread.
class IntelService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the threat service: model.intel")

public:
    using Done = std::function<void()>;

    // What the threat data holds and how its last update went.
    struct Status {
        std::size_t domainCount = 0;
        // Single addresses plus ranges.
        std::size_t addressCount = 0;
        std::size_t torExitCount = 0;
        std::size_t proxyRangeCount = 0;
        // Flaws in the known-exploited catalogue.
        std::size_t exploitedCount = 0;
        std::optional<tolva::Date> lastUpdate;
        std::optional<std::string> lastError;
        bool updating = false;
        bool scanningApps = false;
        // A Safe Browsing key is in the keyring.
        bool safeBrowsingKeyStored = false;

        friend bool operator==(const Status&, const Status&) = default;
    };

    // Loads the cached threat data and starts its own refresh.
    virtual void start() = 0;

    // What the feeds say of a destination by its name and address. A service that knows no feed
    // judges nothing: unknown.
    virtual tolva::ThreatAssessment assess(const std::optional<std::string>& name, const std::string& ip) {
        (void)name;
        (void)ip;
        return {.verdict = tolva::ThreatAssessment::Verdict::unknown};
    }
    // How risky one app's traffic to one destination looks; low while nothing is known.
    virtual tolva::RiskReport riskReport(const HostSummary& summary) {
        (void)summary;
        return {};
    }
    // The destinations whose risk is above low, riskiest first; at most `limit` (and 200).
    virtual std::vector<Finding> findings(std::size_t limit);
    // The apps with known flaws, those that most need an update first.
    virtual std::vector<AppVulns> vulnerableApps() const;
    // Whether the address is listed as a Tor exit, or lies in an open-proxy range.
    virtual bool isTorExit(const std::string& ip) const {
        (void)ip;
        return false;
    }
    virtual bool isOpenProxy(const std::string& ip) const {
        (void)ip;
        return false;
    }

    // The user's switch for downloading threat data, kept in the application settings. Turning
    // it off empties the filter's threat lists; turning it on refreshes, then scans the apps.
    virtual bool threatDataEnabled() const = 0;
    virtual void setThreatDataEnabled(bool on) = 0;
    // Whether the filter blocks what the lists confirm: off empties the filter's threat lists,
    // on fills them from the current data (while threat data is on).
    virtual void setAutoBlockThreats(bool on) = 0;

    virtual Status status() const = 0;
    // Downloads the feeds; `done` runs when the update is over, however it went.
    virtual void refresh(Done done) = 0;
    // Checks the installed apps for known vulnerabilities.
    virtual void scanApps(Done done) = 0;

    // The user's own Safe Browsing key, from the keyring; none when none is stored.
    virtual std::optional<std::string> safeBrowsingKey() { return std::nullopt; }
    // Stores the key exactly as typed; the empty text removes it. A sentence for the user when
    // the keyring cannot keep it.
    virtual std::expected<void, std::string> setSafeBrowsingKey(const std::string& key);
    // Asks Safe Browsing about the names seen so far that it was not asked about yet.
    virtual void checkSafeBrowsing(Done done) {
        if (done) done();
    }

Q_SIGNALS:
    void statusChanged();
    // What assessments and risk reports are made from changed: feeds, Safe Browsing answers,
    // known flaws of apps.
    void judgementsChanged();
    void vulnerabilitiesChanged();
};

}  // namespace sentora
