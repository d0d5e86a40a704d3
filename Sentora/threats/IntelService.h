#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "risk/RiskReport.h"
#include "threats/ThreatAssessment.h"

namespace sentora {

struct HostSummary;

// Threat feeds, vulnerability look-ups and the threat lists sent to the filter.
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
        std::optional<tolva::Date> lastUpdate;
        std::optional<std::string> lastError;
        bool updating = false;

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
    virtual tolva::RiskReport hostStats(const HostSummary& summary) {
        (void)summary;
        return {};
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

Q_SIGNALS:
    void statusChanged();
};

}  // namespace sentora
