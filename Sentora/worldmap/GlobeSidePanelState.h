#pragma once

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <map>
#include <optional>
#include <vector>

#include "connections/HostKey.h"
#include "net/NetworkTypes.h"

namespace sentora {

class ConnectionStore;
class Navigation;
class RuleStore;
struct HostSummary;

// The side panel's list of destinations: one row per summary that passes the filters, busiest
// first, each made into texts when a view asks for it.
class GlobeHostRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The side panel makes its rows")

public:
    enum Role { RowRole = Qt::UserRole + 1, SelectedRole };

    void show(std::vector<HostKey> keys, const ConnectionStore* store, std::optional<HostKey> selected);

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<HostKey> keys_;
    QPointer<const ConnectionStore> store_;
    std::optional<HostKey> selected_;
};

// The side panel beside the globe: the app menu, the kinds of traffic with their totals, the
// selected destination's card with its rules, the list of destinations and the export of one
// app's connections. Its filters and selection are the connection store's.
class GlobeSidePanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Navigation* navigation READ navigation WRITE setNavigation NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("navigation/Navigation.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    // {key, title}: "All apps" (key "") and each app with its bytes.
    Q_PROPERTY(QVariantList apps READ apps NOTIFY changed)
    Q_PROPERTY(QString appName READ appName NOTIFY changed)
    // {category, label, bytes, on, color, help, accessibleName}, in the categories' order.
    Q_PROPERTY(QVariantList kinds READ kinds NOTIFY changed)
    Q_PROPERTY(QObject* hosts READ hosts CONSTANT)
    Q_PROPERTY(QString count READ count NOTIFY changed)
    Q_PROPERTY(bool nothingMatches READ nothingMatches NOTIFY changed)
    Q_PROPERTY(bool logosPrompt READ logosPrompt NOTIFY changed)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed)
    Q_PROPERTY(QString exportName READ exportName NOTIFY changed)
    // The selected destination's card, or an empty map; the decision taken on it for this
    // destination ("allow", "deny", ""), and the line that says a rule could not be stored.
    Q_PROPERTY(QVariantMap card READ card NOTIFY cardChanged)
    Q_PROPERTY(QString cardDecision READ cardDecision NOTIFY cardChanged)
    Q_PROPERTY(QString cardFailure READ cardFailure NOTIFY cardChanged)

public:
    explicit GlobeSidePanelState(QObject* parent = nullptr);

    ConnectionStore* connections() const;
    void setConnections(ConnectionStore* connections);
    RuleStore* rules() const;
    void setRules(RuleStore* rules);
    Navigation* navigation() const;
    void setNavigation(Navigation* navigation);

    QVariantList apps() const { return apps_; }
    QString appName() const { return appName_; }
    QVariantList kinds() const { return kinds_; }
    QObject* hosts() { return &rows_; }
    QString count() const { return count_; }
    bool nothingMatches() const { return nothingMatches_; }
    bool logosPrompt() const;
    bool canExport() const { return apps_.size() > 1; }  // "All apps" and at least one app
    QString exportName() const;
    QVariantMap card() const { return card_; }
    QString cardDecision() const;
    QString cardFailure() const { return cardFailure_; }

    // "" for every app.
    Q_INVOKABLE void selectApp(const QString& key);
    Q_INVOKABLE void toggleKind(const QString& category);
    // Picks a row, or lets go of it when it is the one picked.
    Q_INVOKABLE void selectHost(const QString& appKey, const QString& remote);
    Q_INVOKABLE void closeCard();
    // The card's primary button: "allow" or "deny" this destination for its app.
    Q_INVOKABLE void decide(const QString& action);
    Q_INVOKABLE void alwaysAllow();
    Q_INVOKABLE void blockAppEverywhere();
    // Saves the selected app's (else the busiest app's) connections to `path`; a failure goes
    // to the window's alert.
    Q_INVOKABLE void exportCapture(const QString& path);

Q_SIGNALS:
    void servicesChanged();
    void changed();
    void cardChanged();

private:
    void refresh();
    void refreshCard();
    const HostSummary* selectedSummary() const;
    // Stores a rule for the selected destination; false when the write failed.
    bool addRule(tolva::Action action, bool wholeApp);

    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    QPointer<Navigation> navigation_;
    std::vector<QMetaObject::Connection> watched_;
    QVariantList apps_;
    QString appName_;
    QVariantList kinds_;
    GlobeHostRows rows_;
    QString count_;
    bool nothingMatches_ = false;
    QVariantMap card_;
    std::map<std::pair<std::string, std::string>, tolva::Action> decidedFor_;
    QString cardFailure_;
};

}  // namespace sentora
