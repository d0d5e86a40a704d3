#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "firewall/Check.h"
#include "link/FilterStatus.h"
#include "link/LinkState.h"
#include "link/SystemExtensionActivator.h"

namespace tolva {
enum class ProtectionStatus;
struct SecurityScore;
namespace MenuBarSummary {
class Status;
}
}  // namespace tolva

namespace sentora {

class AIEngine;
class ConnectionStore;
class ExtensionClient;
class FilterPreferences;
class Navigation;
class RuleStore;
class Scheduler;

// The firewall as the views and the tray see it: whether the filter service runs and its
// content filter is on (the two checks), the state of the link to the filter, the switches
// (the firewall, the kill switch, the user's blocked addresses) and the protection status made
// from all of them. It turns the content filter on and watches that the filter comes up,
// restarting it once. Every setter is silent when the value is equal. GUI thread only.
class Firewall : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the firewall: model.firewall")
    Q_PROPERTY(sentora::Check extensionCheck READ extensionCheck NOTIFY extensionCheckChanged)
    Q_PROPERTY(sentora::Check filterCheck READ filterCheck NOTIFY filterCheckChanged)
    Q_PROPERTY(bool linkConnected READ linkConnected NOTIFY extensionStateChanged)
    Q_PROPERTY(bool linkHealthy READ linkHealthy NOTIFY extensionStateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool firewallEnabled READ firewallEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY settingsChanged)
    // The raw name of the security mode in force, for the mode's backdrop.
    Q_PROPERTY(QString securityLevel READ securityLevelName NOTIFY settingsChanged)
    Q_PROPERTY(QString mascot READ mascotName NOTIFY protectionChanged)
    Q_PROPERTY(QString statusMascot READ statusMascotName NOTIFY protectionChanged)
    Q_PROPERTY(QString protectionStatus READ protectionStatusName NOTIFY protectionChanged)
    Q_PROPERTY(int securityScore READ securityScoreValue NOTIFY protectionChanged)
    // Empty while the filter names every connection's program, or says nothing.
    Q_PROPERTY(QString attributionTitle READ attributionTitle NOTIFY filterStatusChanged)
    Q_PROPERTY(QString attributionDetail READ attributionDetail NOTIFY filterStatusChanged)

public:
    // What the firewall works with; each outlives it.
    struct Services {
        RuleStore& rules;
        ConnectionStore& connections;
        AIEngine& ai;
        FilterPreferences& filterPreferences;
        SystemExtensionActivator& activator;
        ExtensionClient& link;
        Scheduler& scheduler;
        Navigation& navigation;
        // Whether the running program is the installed one, whose filter service the activator knows.
        bool runsInstalled = true;
    };
    using Done = std::function<void()>;

    // How long the filter has to register after it was turned on before it is restarted once.
    static constexpr double filterWatchdogDelay = 10;

    // Follows the activator, the rule store's settings and the assistant's readiness.
    explicit Firewall(Services services, QObject* parent = nullptr);
    ~Firewall() override;

    // ---- The checks and the link ----
    const Check& extensionCheck() const { return extensionCheck_; }
    void setExtensionCheck(Check check);
    const Check& filterCheck() const { return filterCheck_; }
    void setFilterCheck(Check check);
    // Both prerequisites are fine.
    bool prerequisitesOk() const;
    LinkState extensionState() const { return extensionState_; }
    void setExtensionState(LinkState state);
    bool linkConnected() const { return extensionState_.connected; }
    bool linkHealthy() const { return extensionState_.healthy; }
    // The filter was connected in this run and its link is down: it stopped, or was stopped.
    bool filterStopped() const { return linkWasUp_ && !extensionState_.connected; }
    bool busy() const { return busy_; }
    void setBusy(bool busy);
    // What the filter said it cannot see, since it last registered; forgotten with the link.
    const tolva::FilterStatus& filterStatus() const { return filterStatus_; }
    void setFilterStatus(tolva::FilterStatus status);
    QString attributionTitle() const;
    QString attributionDetail() const;

    // ---- Status (derived: `protectionChanged` follows every input) ----
    bool firewallEnabled() const;
    bool killSwitch() const;
    QString securityLevelName() const;
    // The name of the mascot picture for the current mode.
    std::string mascot() const;
    // The dashboard's mascot, which also shows whether the firewall is on.
    std::string statusMascot() const;
    tolva::MenuBarSummary::Status menuBarStatus() const;
    tolva::SecurityScore securityScore() const;
    tolva::ProtectionStatus protectionStatus() const;
    QString mascotName() const { return QString::fromStdString(mascot()); }
    QString statusMascotName() const { return QString::fromStdString(statusMascot()); }
    QString protectionStatusName() const;
    int securityScoreValue() const;

    // ---- The content filter ----
    // Asks the system to start the filter service (it may ask for a password); the activator's
    // answer sets the extension check.
    Q_INVOKABLE void activate();
    // Turns the content filter on and sets the filter check; when that worked, restarts the
    // filter once (in this run of the application) if it has not registered 10 s later.
    // `done` runs when all of that is over.
    Q_INVOKABLE void enableFilter() { enableFilter(Done()); }
    void enableFilter(Done done);
    // Reads whether the content filter is on into the filter check.
    void checkFilter(Done done = {});
    // Asks the activator about the filter service when the installed program runs, then reads
    // the content filter when the service is known to be active.
    Q_INVOKABLE void refreshChecks() { refreshChecks(Done()); }
    void refreshChecks(Done done);
    bool filterRestarted() const { return filterRestarted_; }

    // ---- Firewall, kill switch, blocked addresses ----
    // Switches filtering on or off, stores and sends it, and turns the content filter on when
    // its check is not ok. A call while one is under way (busy) is dropped.
    Q_INVOKABLE void setFirewallEnabled(bool on);
    // Refused with an alert when asked to cut the internet with the firewall off.
    Q_INVOKABLE void setKillSwitch(bool on);
    // Removes the first occurrence of `entry` from the IP blocklist, or appends it.
    void toggleBlockedIP(const std::string& entry);
    Q_INVOKABLE void toggleBlockedIP(const QString& entry) { toggleBlockedIP(entry.toStdString()); }

Q_SIGNALS:
    void extensionCheckChanged();
    void filterCheckChanged();
    void extensionStateChanged();
    void busyChanged();
    void filterStatusChanged();
    // The filter's or the application's settings record changed.
    void settingsChanged();
    // Something the mascot, the score or the protection status is made from changed.
    void protectionChanged();

private:
    void activatorStateChanged(const SystemExtensionActivator::State& state);
    void filterWatchdog(Done done);

    Services services_;
    Check extensionCheck_;
    Check filterCheck_;
    LinkState extensionState_;
    bool linkWasUp_ = false;
    bool busy_ = false;
    bool filterRestarted_ = false;
    tolva::FilterStatus filterStatus_;
};

}  // namespace sentora
