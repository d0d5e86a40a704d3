/*
 * Turns the state of the firewall and the stores into the texts, tones and lists that QML binds
 * to, and a click on a blocked row into an allow rule. The services are handed in one by one;
 * follow() wires their signals to this object's own once the firewall, both stores and `live` are
 * there, and drops the wiring when `live` goes false. The getters compute their answer from the
 * services at each call; what is kept here is the list of blocked events and the keys allowed from
 * it. A getter may run before its service is set, so each has a value for that case.
 */
#include "controlcenter/ControlCenterState.h"

#include <QLocale>
#include <QVariantMap>
#include <algorithm>

#include "connections/ConnectionStore.h"
#include "controlcenter/PanelContent.h"
#include "firewall/Firewall.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "wording/MenuBarSummary.h"

namespace sentora {

namespace {

using tolva::MenuBarSummary::Status;

QString count(qint64 value) { return QLocale().toString(value); }

QString rate(std::uint64_t bytesPerSecond) {
    return QString::fromStdString(tolva::MenuBarSummary::compactCount(bytesPerSecond)) + "/s";
}

QVariantList numbers(const std::vector<double>& values) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(values.size()));
    for (double value : values) list.append(value);
    return list;
}

}  // namespace

ControlCenterState::ControlCenterState(QObject* parent) : QObject(parent) {}

void ControlCenterState::setFirewall(Firewall* firewall) {
    // The first service set stays: a later call, even with null, changes nothing. The pointer
    // turns null by itself when the service is destroyed, and only then can another be set.
    if (firewall_ || !firewall) return;
    firewall_ = firewall;
    Q_EMIT servicesChanged();
    follow();
}

void ControlCenterState::setConnections(ConnectionStore* connections) {
    if (connections_ || !connections) return;
    connections_ = connections;
    Q_EMIT servicesChanged();
    follow();
}

void ControlCenterState::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    Q_EMIT servicesChanged();
    follow();
}

void ControlCenterState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    // No follow() here: the scheduler only gives allow() the time, and none of its signals are
    // listened to.
    Q_EMIT servicesChanged();
}

void ControlCenterState::setLive(bool live) {
    if (live_ == live) return;
    live_ = live;
    Q_EMIT liveChanged();
    // Both directions go through follow(): true connects and announces, false only disconnects.
    follow();
}

// Follows the firewall and the stores while the panel shows, and tells every view once as it
// starts.
void ControlCenterState::follow() {
    // Dropping the old connections first keeps a repeated call from wiring a signal twice, which
    // would deliver each change twice.
    for (const auto& connection : following_) disconnect(connection);
    following_.clear();
    // Whichever setter runs last gets past this line, so the services and `live` may be set in any
    // order.
    if (!firewall_ || !connections_ || !rules_ || !live_) return;
    auto& connections = *connections_;
    // Each source signal goes to the group of values it feeds. recentChanged is the exception: it
    // leads to readRecent(), because recent_ is a copy that has to be read again before anyone is
    // told.
    following_ = {
        connect(&connections, &ConnectionStore::currentRateChanged, this, &ControlCenterState::trafficChanged),
        connect(&connections, &ConnectionStore::ratesChanged, this, &ControlCenterState::trafficChanged),
        connect(&connections, &ConnectionStore::totalBlockedChanged, this, &ControlCenterState::countersChanged),
        connect(&connections, &ConnectionStore::hostsChanged, this, &ControlCenterState::countersChanged),
        connect(&connections, &ConnectionStore::recentChanged, this, &ControlCenterState::readRecent),
        connect(firewall_, &Firewall::busyChanged, this, &ControlCenterState::protectionChanged),
        connect(firewall_, &Firewall::protectionChanged, this, &ControlCenterState::protectionChanged),
        connect(rules_, &RuleStore::appSettingsChanged, this, &ControlCenterState::protectionChanged),
        connect(rules_, &RuleStore::filterSettingsChanged, this, &ControlCenterState::protectionChanged),
    };
    // Changes made while nothing was followed reached nobody, so every group is refreshed once
    // now. The blocked list sends its own signal, and only if it differs from the copy kept since
    // the last time.
    readRecent();
    Q_EMIT protectionChanged();
    Q_EMIT trafficChanged();
    Q_EMIT countersChanged();
}

QString ControlCenterState::statusTitle() const {
    if (!firewall_) return {};
    return QString::fromStdString(tolva::MenuBarSummary::title(firewall_->menuBarStatus()));
}

QString ControlCenterState::statusTone() const {
    if (!firewall_) return "success";
    switch (firewall_->menuBarStatus().kind()) {
        case Status::Kind::protectedWithBlocks:
        case Status::Kind::protected_: return "success";
        case Status::Kind::observing:
        case Status::Kind::notRunning: return "danger";
        case Status::Kind::killSwitch:
        case Status::Kind::lockdown: return "warning";
    }
    // Reached by a kind that none of the cases names; it gets the same tone as a panel without a
    // firewall.
    return "success";
}

QString ControlCenterState::scoreText() const { return firewall_ ? count(firewall_->securityScoreValue()) : QString(); }

QString ControlCenterState::mascot() const { return firewall_ ? firewall_->mascotName() : QString(); }

QString ControlCenterState::level() const {
    // Without rules the level reads as home, so there is a valid name from the start.
    const auto level = rules_ ? rules_->filterSettings().securityLevel : tolva::SecurityLevel::home;
    return QString::fromStdString(std::string(tolva::rawValue(level)));
}

// Missing rules read as off here, which also picks the "off" wording of both subtitles below.
bool ControlCenterState::firewallOn() const { return rules_ && rules_->appSettings().firewallEnabled; }

bool ControlCenterState::killSwitchOn() const { return rules_ && rules_->filterSettings().killSwitch; }

QString ControlCenterState::protectionSubtitle() const {
    return QString::fromStdString(tolva::localized(firewallOn() ? "Blocking what your rules say" : "Only watching"));
}

QString ControlCenterState::killSwitchSubtitle() const {
    // While protection is off the row cannot be switched: it says why.
    return QString::fromStdString(
        tolva::localized(firewallOn() ? "Cut the internet, keep the home network" : "Turn the firewall on first."));
}

QString ControlCenterState::bytesInText() const {
    // The conditional makes a temporary optional, and binding it to the reference keeps it alive
    // to the end of the method. No store and no sample yet both come out as a rate of 0.
    const auto& current = connections_ ? connections_->currentRate() : std::nullopt;
    return rate(current ? current->bytesIn : 0);
}

QString ControlCenterState::bytesOutText() const {
    const auto& current = connections_ ? connections_->currentRate() : std::nullopt;
    return rate(current ? current->bytesOut : 0);
}

QVariantList ControlCenterState::inSeries() const {
    if (!connections_) return {};
    // trafficSeries() works out both directions at each call; this getter takes one and
    // outSeries() the other. Without a store the list is empty, for which Sparkline draws nothing.
    return numbers(PanelContent::trafficSeries(connections_->rates()).in);
}

QVariantList ControlCenterState::outSeries() const {
    if (!connections_) return {};
    return numbers(PanelContent::trafficSeries(connections_->rates()).out);
}

QString ControlCenterState::blockedText() const { return count(connections_ ? connections_->totalBlocked() : 0); }

QString ControlCenterState::appsText() const {
    return count(connections_ ? static_cast<qint64>(connections_->apps().size()) : 0);
}

QString ControlCenterState::toReviewText() const { return count(0); }

QString ControlCenterState::serversText() const {
    return count(connections_ ? static_cast<qint64>(connections_->hosts().size()) : 0);
}

// Replaces the kept copy of the blocked events when the store has others, and tells QML only then.
void ControlCenterState::readRecent() {
    if (!connections_) return;
    auto recent = PanelContent::recentlyBlocked(connections_->recentEvents());
    // Id and time stand for the whole event. A newer block of the same app and destination differs
    // in them, so it replaces its row although the row may read the same.
    const auto sameEvent = [](const tolva::FlowEvent& a, const tolva::FlowEvent& b) {
        return a.id == b.id && a.timestamp == b.timestamp;
    };
    // equal() also compares the lengths, so a list that only grew counts as changed. Without this
    // check every store signal would make the view rebuild its rows.
    if (std::ranges::equal(recent, recent_, sameEvent)) return;
    recent_ = std::move(recent);
    Q_EMIT recentChanged();
}

int ControlCenterState::recentLimit() { return PanelContent::recentLimit; }

QVariantList ControlCenterState::recent() const {
    QVariantList rows;
    for (const auto& event : recent_) {
        const auto app = event.app.displayName();
        const auto destination = PanelContent::destination(event);
        // `allowed` is looked up by app and destination, not by event: when a newer block takes
        // the place of an allowed row, the row still shows as allowed.
        rows.append(QVariantMap{
            {"app", QString::fromStdString(app)},
            {"path", QString::fromStdString(event.app.path)},
            {"destination", QString::fromStdString(destination)},
            {"allowed", allowed_.contains(QString::fromStdString(PanelContent::recentKey(event)))},
            {"help", QString::fromStdString(tolva::localizedFormat("Allow %@ to reach %@", {app, destination}))},
        });
    }
    return rows;
}

void ControlCenterState::allow(int row) {
    // The row comes from QML and is an index into recent_, so it is checked at both ends: with 4
    // events, 0 to 3 pass and -1 and 4 do nothing. The sign is tested before the cast to an
    // unsigned type.
    if (!rules_ || !scheduler_ || row < 0 || static_cast<std::size_t>(row) >= recent_.size()) return;
    const auto& event = recent_[static_cast<std::size_t>(row)];
    rules_->upsert(PanelContent::allowRule(event, tolva::UUID::random(), scheduler_->now()));
    allowed_.insert(QString::fromStdString(PanelContent::recentKey(event)));
    // The events are the same as before and only the `allowed` value of a row has changed.
    // readRecent() would see no difference, so the signal has to be sent from here.
    Q_EMIT recentChanged();
}

Firewall* ControlCenterState::firewall() const { return firewall_; }

ConnectionStore* ControlCenterState::connections() const { return connections_; }

RuleStore* ControlCenterState::rules() const { return rules_; }

Scheduler* ControlCenterState::scheduler() const { return scheduler_; }

}  // namespace sentora
