#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace sentora {

class BlockedPagesService;
class RuleStore;
class ShieldService;

// What the blocked pages' card shows and does: the list, where it is enforced, and what a pasted
// address did. The note is the card's own state; the rest is read from the services.
class BlockedPagesCardState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::BlockedPagesService* pages READ pages WRITE setPages NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ShieldService* shields READ shields WRITE setShields NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_MOC_INCLUDE("parental/BlockedPagesService.h")
    Q_MOC_INCLUDE("parental/ShieldService.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")

    // The keys of the blocked pages, newest first.
    Q_PROPERTY(QStringList keys READ keys NOTIFY listChanged)
    // Maps of symbol, tint ("muted", "good", "warning") and text.
    Q_PROPERTY(QVariantMap everyAppRow READ everyAppRow NOTIFY statesChanged)
    // The same, and a button title (empty for none).
    Q_PROPERTY(QVariantMap browserRow READ browserRow NOTIFY statesChanged)
    Q_PROPERTY(bool otherBrowsersShown READ otherBrowsersShown NOTIFY statesChanged)
    Q_PROPERTY(bool firewallOn READ firewallOn NOTIFY statesChanged)
    Q_PROPERTY(QString note READ note NOTIFY noteChanged)

public:
    // One channel page that the card's texts give as their example.
    static constexpr auto exampleAddress = "youtube.com/@ExampleChannel";

    explicit BlockedPagesCardState(QObject* parent = nullptr) : QObject(parent) {}

    BlockedPagesService* pages() const;
    void setPages(BlockedPagesService* pages);
    ShieldService* shields() const;
    void setShields(ShieldService* shields);
    RuleStore* rules() const;
    void setRules(RuleStore* rules);

    QStringList keys() const;
    QVariantMap everyAppRow() const;
    QVariantMap browserRow() const;
    bool otherBrowsersShown() const;
    bool firewallOn() const;
    QString note() const { return note_; }

    // Blocks the page `draft` names; true when the field is to be cleared.
    Q_INVOKABLE bool submit(const QString& draft);
    Q_INVOKABLE void unblock(const QString& key);
    Q_INVOKABLE void turnOnChosenBrowserOnly();
    Q_INVOKABLE void refreshBrowser();
    // The chosen browser's add-ons page, where its extension is turned on and given its rights.
    Q_INVOKABLE void openBrowserExtensions();

Q_SIGNALS:
    void servicesChanged();
    void listChanged();
    void statesChanged();
    void noteChanged();

private:
    void setNote(QString note);

    QPointer<BlockedPagesService> pages_;
    QPointer<ShieldService> shields_;
    QPointer<RuleStore> rules_;
    QString note_;
};

}  // namespace sentora
