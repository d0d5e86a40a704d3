#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>

namespace sentora {

class OneShotLocator;
class RuleStore;

// The "Where this Mac is" section: the home place's row, the city search and its chips, and the
// one-shot locator's error. Picking a city or a location hands the new home to `homeChosen`,
// which the window gives the model.
class HomePlaceState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY rulesChanged)
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_PROPERTY(QString detail READ detail NOTIFY homeChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Up to six { title, index } of the cities the query finds.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY queryChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    static constexpr int chipLimit = 6;

    explicit HomePlaceState(QObject* parent = nullptr);
    // With a locator of the caller's (tests); otherwise one over the desktop's location service
    // is made on the first "Use My Location".
    explicit HomePlaceState(std::unique_ptr<OneShotLocator> locator, QObject* parent = nullptr);
    ~HomePlaceState() override;

    RuleStore* rules() const;
    void setRules(RuleStore* rules);

    // "Paris (48.86, 2.35)": the place's name ("Custom" without one) and its coordinates with
    // two decimals in the user's language.
    QString detail() const;
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    QVariantList chips() const;
    QString error() const;

    // The chip at `index` of the last search: the city becomes home and the search empties.
    Q_INVOKABLE void pickCity(int index);
    // Asks once where the computer is; the answer becomes home as "My location".
    Q_INVOKABLE void useMyLocation();

Q_SIGNALS:
    void rulesChanged();
    void homeChanged();
    void queryChanged();
    void errorChanged();
    // The new home place; an empty country is none.
    void homeChosen(double lat, double lon, const QString& city, const QString& country);

private:
    OneShotLocator& locator();

    QPointer<RuleStore> rules_;
    QString query_;
    std::unique_ptr<OneShotLocator> locator_;
};

}  // namespace sentora
