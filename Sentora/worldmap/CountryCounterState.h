#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

#include "globe/CountryTally.h"

class QSettings;

namespace sentora {

class ConnectionStore;
class RuleStore;

// The country counter card: requests by country, surging countries first; a row turns the
// globe to its country, narrows the map to it, or blocks what was seen there after asking.
// Whether it shows 5 or 12 rows is kept in the settings.
class CountryCounterState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    // The world map's focused country ("" none); the card sets it through `focusRequested`.
    Q_PROPERTY(QString focused READ focused WRITE setFocused NOTIFY rowsChanged)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY rowsChanged)
    Q_PROPERTY(bool expandable READ expandable NOTIFY rowsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY rowsChanged)
    Q_PROPERTY(bool filtered READ filtered NOTIFY rowsChanged)
    // {code, name, fraction, figure, surge, focused, filtered, help, accessibleName}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QVariantMap banner READ banner NOTIFY rowsChanged)
    // The block being confirmed: {code, question, targets}; empty when none.
    Q_PROPERTY(QVariantMap pendingBlock READ pendingBlock NOTIFY pendingChanged)
    Q_PROPERTY(QString blockFailure READ blockFailure NOTIFY pendingChanged)

public:
    static constexpr const char* expandedKey = "globe.countries.expanded";

    explicit CountryCounterState(QObject* parent = nullptr);
    CountryCounterState(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~CountryCounterState() override;

    ConnectionStore* connections() const;
    void setConnections(ConnectionStore* connections);
    RuleStore* rules() const;
    void setRules(RuleStore* rules);
    QString focused() const { return focused_; }
    void setFocused(const QString& code);
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded);
    bool expandable() const { return tallies_.size() > 5; }
    QString countText() const;
    bool filtered() const;
    QVariantList rows() const { return rows_; }
    QVariantMap banner() const { return banner_; }
    QVariantMap pendingBlock() const { return pendingBlock_; }
    QString blockFailure() const { return blockFailure_; }
    const std::vector<CountryTally>& tallies() const { return tallies_; }

    // A click on a row: focus its country, or let go of it when it is the one focused.
    Q_INVOKABLE void clickRow(const QString& code);
    // The row's filter button: only this country on the map and in the list, or all again.
    Q_INVOKABLE void toggleFilter(const QString& code);
    Q_INVOKABLE void showAll();
    Q_INVOKABLE void askToBlock(const QString& code);
    Q_INVOKABLE void confirmBlock();
    Q_INVOKABLE void cancelBlock();

Q_SIGNALS:
    void servicesChanged();
    void rowsChanged();
    void pendingChanged();
    // The world map should focus `code` ("" none).
    void focusRequested(const QString& code);

private:
    void refresh();
    const CountryTally* tally(const QString& code) const;

    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    std::unique_ptr<QSettings> settings_;
    std::vector<QMetaObject::Connection> watched_;
    QString focused_;
    bool expanded_ = false;
    std::vector<CountryTally> tallies_;
    QVariantList rows_;
    QVariantMap banner_;
    QVariantMap pendingBlock_;
    QString blockFailure_;
};

}  // namespace sentora
