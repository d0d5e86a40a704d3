#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace sentora {

class ConnectionStore;
class IntelService;
class Navigation;
class RuleStore;
class Scheduler;

// What the Threats page shows and what its controls do: the flagged destinations grouped by when
// they were last seen, the apps with known flaws, the tracking destinations outside Europe and the
// threat data card. Every value is made from the services when read; each block has a change
// signal wired to every input of it. The key being typed is the page's own state.
class ThreatsPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::IntelService* intel READ intel WRITE setIntel NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Navigation* navigation READ navigation WRITE setNavigation NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("navigation/Navigation.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    Q_MOC_INCLUDE("intel/IntelService.h")

    // Findings: {title, count, cards} per group, newest first; a card is the Activity card's row
    // with the reason of its report, the pill's text and tint and whether it has a report.
    Q_PROPERTY(QVariantList findingGroups READ findingGroups NOTIFY findingsChanged)
    Q_PROPERTY(bool hasFindings READ hasFindings NOTIFY findingsChanged)
    // Apps with known flaws: the card ({palette, title, subtitle}) and its rows.
    Q_PROPERTY(QVariantMap appsCard READ appsCard NOTIFY appsChanged)
    Q_PROPERTY(QVariantList vulnerableApps READ vulnerableApps NOTIFY appsChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY appsChanged)
    // Usage data leaving Europe: {palette, title, subtitle} and at most eight rows.
    Q_PROPERTY(QVariantMap europeCard READ europeCard NOTIFY europeChanged)
    Q_PROPERTY(QVariantList europeRows READ europeRows NOTIFY europeChanged)
    Q_PROPERTY(QString cnilURL READ cnilURL CONSTANT)
    // The threat data card.
    Q_PROPERTY(bool threatDataOn READ threatDataOn NOTIFY dataChanged)
    Q_PROPERTY(bool autoBlockOn READ autoBlockOn NOTIFY dataChanged)
    Q_PROPERTY(QVariantList counters READ counters NOTIFY dataChanged)
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY dataChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY dataChanged)
    Q_PROPERTY(bool updating READ updating NOTIFY dataChanged)
    Q_PROPERTY(bool updateEnabled READ updateEnabled NOTIFY dataChanged)
    Q_PROPERTY(QString keyText READ keyText WRITE setKeyText NOTIFY keyChanged)
    Q_PROPERTY(QString keyButtonTitle READ keyButtonTitle NOTIFY keyChanged)
    Q_PROPERTY(bool keyButtonEnabled READ keyButtonEnabled NOTIFY keyChanged)
    Q_PROPERTY(QString keyError READ keyError NOTIFY keyChanged)

public:
    // Cards the page shows at most.
    static constexpr std::size_t shownFindings = 40;

    explicit ThreatsPageState(QObject* parent = nullptr) : QObject(parent) {}

    IntelService* intel() const;
    ConnectionStore* connections() const;
    RuleStore* rules() const;
    Scheduler* scheduler() const;
    Navigation* navigation() const;
    // Each set once.
    void setIntel(IntelService* intel);
    void setConnections(ConnectionStore* connections);
    void setRules(RuleStore* rules);
    void setScheduler(Scheduler* scheduler);
    void setNavigation(Navigation* navigation);

    QVariantList findingGroups() const;
    bool hasFindings() const;
    QVariantMap appsCard() const;
    QVariantList vulnerableApps() const;
    bool scanning() const;
    QVariantMap europeCard() const;
    QVariantList europeRows() const;
    QString cnilURL() const;
    bool threatDataOn() const;
    bool autoBlockOn() const;
    QVariantList counters() const;
    QString updatedText() const;
    QString errorText() const;
    bool updating() const;
    bool updateEnabled() const;
    QString keyText() const { return keyText_; }
    void setKeyText(const QString& text);
    QString keyButtonTitle() const;
    bool keyButtonEnabled() const { return !keyText_.isEmpty(); }
    QString keyError() const { return keyError_; }

    // The story of a flagged destination: its timeline's four steps, each with the colour of the
    // next for its connector.
    Q_INVOKABLE QVariantList timeline(const QString& appKey, const QString& remote) const;
    // An entry of a destination's menu: "denyHost", "allowHost", "blockIPForAllApps" or
    // "showOnGlobe".
    Q_INVOKABLE void hostMenu(const QString& entry, const QString& appKey, const QString& remote);
    // Opens the investigation sheet for a destination.
    Q_INVOKABLE void investigate(const QString& appKey, const QString& remote);
    // The sheet of the riskiest finding, when there is one.
    Q_INVOKABLE void investigateFirst();
    Q_INVOKABLE void setThreatData(bool on);
    Q_INVOKABLE void setAutoBlockThreats(bool on);
    // Refreshes the threat data, then scans the apps.
    Q_INVOKABLE void updateNow();
    // Stores the key as typed, empties the field, then checks the names seen with Safe Browsing.
    Q_INVOKABLE void saveKey();
    // Whether the counters fit in one row of `available` points, given each chip's width.
    Q_INVOKABLE bool countersFitOneRow(const QVariantList& widths, double available) const;

Q_SIGNALS:
    void servicesChanged();
    void findingsChanged();
    void appsChanged();
    void europeChanged();
    void dataChanged();
    void keyChanged();

private:
    bool ready() const;
    void follow();

    QPointer<IntelService> intel_;
    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    QPointer<Scheduler> scheduler_;
    QPointer<Navigation> navigation_;
    QString keyText_;
    QString keyError_;
    bool following_ = false;
};

}  // namespace sentora
