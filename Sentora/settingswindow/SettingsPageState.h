#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <cstdint>

namespace sentora {

class Autopilot;
class GeoUpdater;
class RuleStore;
class Scheduler;

// What the Settings window's own sections show and what their controls do: new connections, the
// menu bar, the world map and the connection history. Every control writes its setting at once:
// a filter setting is stored and sent to the filter on every write, even of an unchanged value;
// an application setting is stored only. The count of saved connections is the page's own state,
// read when the page comes on screen and after the history is deleted.
class SettingsPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Autopilot* autopilot READ autopilot WRITE setAutopilot NOTIFY servicesChanged)
    Q_PROPERTY(sentora::GeoUpdater* geoUpdater READ geoUpdater WRITE setGeoUpdater NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("autopilot/Autopilot.h")
    Q_MOC_INCLUDE("globe/GeoUpdater.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")

    // The page's backdrop: the security mode, red while the kill switch is on.
    Q_PROPERTY(QString securityLevel READ securityLevel NOTIFY settingsChanged)
    Q_PROPERTY(bool alert READ alert NOTIFY settingsChanged)
    // New connections.
    Q_PROPERTY(bool promptsEnabled READ promptsEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool defaultAllow READ defaultAllow NOTIFY settingsChanged)
    Q_PROPERTY(QString deadlineDetail READ deadlineDetail NOTIFY settingsChanged)
    Q_PROPERTY(QString deadlineLabel READ deadlineLabel NOTIFY settingsChanged)
    Q_PROPERTY(QString deadlineHeldNote READ deadlineHeldNote NOTIFY settingsChanged)
    Q_PROPERTY(bool canIncreaseDeadline READ canIncreaseDeadline NOTIFY settingsChanged)
    Q_PROPERTY(bool canDecreaseDeadline READ canDecreaseDeadline NOTIFY settingsChanged)
    Q_PROPERTY(bool allowPlatformBinaries READ allowPlatformBinaries NOTIFY settingsChanged)
    // The menu bar.
    Q_PROPERTY(bool showRatesInMenuBar READ showRatesInMenuBar NOTIFY settingsChanged)
    // The world map: the switches, the country database and its updates.
    Q_PROPERTY(bool autoRotate READ autoRotate NOTIFY settingsChanged)
    Q_PROPERTY(bool geoUpdates READ geoUpdates NOTIFY settingsChanged)
    Q_PROPERTY(bool reverseLookups READ reverseLookups NOTIFY settingsChanged)
    Q_PROPERTY(bool hasCityDatabase READ hasCityDatabase NOTIFY geoChanged)
    Q_PROPERTY(QString cityDatabaseMonth READ cityDatabaseMonth NOTIFY geoChanged)
    Q_PROPERTY(QString countryDatabaseStatus READ countryDatabaseStatus NOTIFY geoChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY geoChanged)
    // The connection history.
    Q_PROPERTY(bool flowLogEnabled READ flowLogEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QString savedConnections READ savedConnections NOTIFY historyChanged)
    // Empty unless deleting the history failed in part.
    Q_PROPERTY(QString historyError READ historyError NOTIFY historyChanged)
    Q_PROPERTY(QString databasePath READ databasePath CONSTANT)

public:
    explicit SettingsPageState(QObject* parent = nullptr) : QObject(parent) {}

    RuleStore* rules() const { return rules_; }
    Autopilot* autopilot() const { return autopilot_; }
    GeoUpdater* geoUpdater() const { return geoUpdater_; }
    Scheduler* scheduler() const { return scheduler_; }
    // Each set once.
    void setRules(RuleStore* rules);
    void setAutopilot(Autopilot* autopilot);
    void setGeoUpdater(GeoUpdater* updater);
    void setScheduler(Scheduler* scheduler);

    QString securityLevel() const;
    bool alert() const;
    bool promptsEnabled() const;
    bool defaultAllow() const;
    QString deadlineDetail() const;
    QString deadlineLabel() const;
    QString deadlineHeldNote() const;
    bool canIncreaseDeadline() const;
    bool canDecreaseDeadline() const;
    bool allowPlatformBinaries() const;
    bool showRatesInMenuBar() const;
    bool autoRotate() const;
    bool geoUpdates() const;
    bool reverseLookups() const;
    bool hasCityDatabase() const;
    QString cityDatabaseMonth() const;
    QString countryDatabaseStatus() const;
    bool checking() const;
    bool flowLogEnabled() const;
    QString savedConnections() const;
    QString historyError() const { return historyError_; }
    QString databasePath() const;

    Q_INVOKABLE void setPromptsEnabled(bool on);
    Q_INVOKABLE void setDefaultAllow(bool allow);
    Q_INVOKABLE void increaseDeadline();
    Q_INVOKABLE void decreaseDeadline();
    Q_INVOKABLE void setAllowPlatformBinaries(bool on);
    Q_INVOKABLE void setShowRatesInMenuBar(bool on);
    Q_INVOKABLE void setAutoRotate(bool on);
    Q_INVOKABLE void setFlowLogEnabled(bool on);
    // Asks the updater for newer location databases; nothing while a check runs.
    Q_INVOKABLE void checkNow();
    Q_INVOKABLE void refreshLogCount();
    // Erases the saved connections, the traffic counted from them and the assistant's index of
    // their hosts; the count reads what is left (0 unless deleting failed).
    Q_INVOKABLE void deleteHistory();

Q_SIGNALS:
    void servicesChanged();
    void settingsChanged();
    void geoChanged();
    void historyChanged();

private:
    void setDeadline(double seconds);

    RuleStore* rules_ = nullptr;
    Autopilot* autopilot_ = nullptr;
    GeoUpdater* geoUpdater_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    std::int64_t logCount_ = 0;
    QString historyError_;
};

}  // namespace sentora
