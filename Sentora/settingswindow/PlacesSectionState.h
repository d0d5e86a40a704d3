#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace sentora {

class ProfileManager;
class RuleStore;

// The Places section: the places with their networks and levels, the three Wi-Fi switches and
// the current Wi-Fi. The switches write the application settings themselves; adding, removing
// and changing a place are the model's operations, which the window carries out on the signals.
class PlacesSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ProfileManager* profiles READ profiles WRITE setProfiles NOTIFY servicesChanged)
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("places/ProfileManager.h")
    Q_PROPERTY(bool hasPlaces READ hasPlaces NOTIFY placesChanged)
    // One { name, networks, level, addTitle, deleteLabel, deleteQuestion } a place: its networks
    // as the field's text, its level as the picker's entry, and the title of the button that adds
    // the current network (empty when it has it, or there is none).
    Q_PROPERTY(QVariantList places READ places NOTIFY placesChanged)
    // "Keep current", then every security mode.
    Q_PROPERTY(QStringList levelTitles READ levelTitles CONSTANT)
    Q_PROPERTY(QStringList levelSymbols READ levelSymbols CONSTANT)
    Q_PROPERTY(bool autoSwitch READ autoSwitch NOTIFY switchesChanged)
    Q_PROPERTY(bool trustCheck READ trustCheck NOTIFY switchesChanged)
    Q_PROPERTY(bool coffeeShopArmor READ coffeeShopArmor NOTIFY switchesChanged)
    // Whether the system shows Wi-Fi names; the row names the network, or says why it cannot.
    Q_PROPERTY(bool wifiShown READ wifiShown NOTIFY wifiChanged)
    Q_PROPERTY(QString wifiTitle READ wifiTitle NOTIFY wifiChanged)
    Q_PROPERTY(QString wifiDetail READ wifiDetail NOTIFY wifiChanged)

public:
    explicit PlacesSectionState(QObject* parent = nullptr) : QObject(parent) {}

    RuleStore* rules() const;
    ProfileManager* profiles() const;
    // Each set once.
    void setRules(RuleStore* rules);
    void setProfiles(ProfileManager* profiles);

    bool hasPlaces() const;
    const QVariantList& places() const { return places_; }
    QStringList levelTitles() const;
    QStringList levelSymbols() const;
    bool autoSwitch() const;
    bool trustCheck() const;
    bool coffeeShopArmor() const;
    bool wifiShown() const;
    QString wifiTitle() const;
    QString wifiDetail() const;

    // Whether "Add Place" can add `name`: something is left without spaces and tabs.
    Q_INVOKABLE bool canAdd(const QString& name) const;
    Q_INVOKABLE void add(const QString& name);
    Q_INVOKABLE void remove(const QString& name);
    // The networks field's draft, taken when the user presses Return or leaves the field.
    Q_INVOKABLE void commitNetworks(const QString& name, const QString& draft);
    Q_INVOKABLE void addCurrentNetwork(const QString& name);
    // Entry 0 is "Keep current".
    Q_INVOKABLE void chooseLevel(const QString& name, int entry);
    Q_INVOKABLE void setAutoSwitch(bool on);
    Q_INVOKABLE void setTrustCheck(bool on);
    Q_INVOKABLE void setCoffeeShopArmor(bool on);
    Q_INVOKABLE void lookAgain();

Q_SIGNALS:
    void servicesChanged();
    void placesChanged();
    void switchesChanged();
    void wifiChanged();
    void addPlace(const QString& name);
    void removePlace(const QString& name);
    void placeNetworks(const QString& name, const QStringList& ssids);
    // -1 is "Keep current"; otherwise a mode's position.
    void placeLevel(const QString& name, int level);

private:
    // The cards are made again only when what they show changes, so that a networks field being
    // typed in keeps its draft while other settings change.
    void refreshPlaces();
    QVariantList readPlaces() const;

    QPointer<RuleStore> rules_;
    QPointer<ProfileManager> profiles_;
    QVariantList places_;
};

}  // namespace sentora
