#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <string>
#include <vector>

namespace sentora {

class Firewall;
class IntelService;
class RuleStore;
class Scheduler;

// What the Protection page shows and what its controls do. Every value is read from the rule
// store, the threat service and the firewall when asked; each group has a change signal wired to
// every input of the group. The editor's text and the last report are the page's own state:
// they start empty with each page.
class FirewallViewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::Firewall* firewall READ firewall WRITE setFirewall NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::IntelService* intel READ intel WRITE setIntel NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("firewall/Firewall.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    Q_MOC_INCLUDE("intel/IntelService.h")

    // Protection, the answer mode and the rule profile.
    Q_PROPERTY(bool firewallOn READ firewallOn NOTIFY settingsChanged)
    Q_PROPERTY(bool protectEnabled READ protectEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QString protectionIcon READ protectionIcon NOTIFY settingsChanged)
    Q_PROPERTY(QString protectionPalette READ protectionPalette NOTIFY settingsChanged)
    Q_PROPERTY(QString protectionTitle READ protectionTitle NOTIFY settingsChanged)
    Q_PROPERTY(QString protectionSubtitle READ protectionSubtitle NOTIFY settingsChanged)
    Q_PROPERTY(bool hasProfiles READ hasProfiles NOTIFY settingsChanged)
    // The security modes: maps of symbol, title, text, tint and selected, in mode order.
    Q_PROPERTY(QString modeSubtitle READ modeSubtitle NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY settingsChanged)
    // The kill switch.
    Q_PROPERTY(bool killSwitchOn READ killSwitchOn NOTIFY settingsChanged)
    Q_PROPERTY(QString killSwitchPalette READ killSwitchPalette NOTIFY settingsChanged)
    Q_PROPERTY(QString killSwitchTitle READ killSwitchTitle NOTIFY settingsChanged)
    // The deep-inspection switches: maps of symbol, title, sentence, label, help and on.
    Q_PROPERTY(QVariantList inspection READ inspection NOTIFY settingsChanged)

    // The threat lists.
    Q_PROPERTY(bool threatDataOn READ threatDataOn NOTIFY threatsChanged)
    Q_PROPERTY(bool autoBlockOn READ autoBlockOn NOTIFY threatsChanged)
    Q_PROPERTY(QString domainsChip READ domainsChip NOTIFY threatsChanged)
    Q_PROPERTY(QString addressesChip READ addressesChip NOTIFY threatsChanged)
    // Empty when there is none to show.
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY threatsChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY threatsChanged)
    Q_PROPERTY(bool updating READ updating NOTIFY threatsChanged)

    // The user's own blocklist.
    Q_PROPERTY(QString blocklistSentence READ blocklistSentence NOTIFY settingsChanged)
    Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY settingsChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY settingsChanged)
    Q_PROPERTY(QString moreEntries READ moreEntries NOTIFY settingsChanged)
    Q_PROPERTY(QString selfTestStatus READ selfTestStatus NOTIFY settingsChanged)
    Q_PROPERTY(QString selfTestButton READ selfTestButton NOTIFY settingsChanged)
    Q_PROPERTY(QString checkHint READ checkHint CONSTANT)
    // The editor.
    Q_PROPERTY(QString blocklistText READ blocklistText WRITE setBlocklistText NOTIFY editorChanged)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY editorChanged)
    Q_PROPERTY(bool placeholderShown READ placeholderShown NOTIFY editorChanged)
    Q_PROPERTY(QString report READ report NOTIFY editorChanged)

public:
    explicit FirewallViewState(QObject* parent = nullptr) : QObject(parent) {}

    Firewall* firewall() const;
    RuleStore* rules() const;
    IntelService* intel() const;
    Scheduler* scheduler() const;
    // Each set once.
    void setFirewall(Firewall* firewall);
    void setRules(RuleStore* rules);
    void setIntel(IntelService* intel);
    void setScheduler(Scheduler* scheduler);

    bool firewallOn() const;
    bool protectEnabled() const;
    QString protectionIcon() const;
    QString protectionPalette() const;
    QString protectionTitle() const;
    QString protectionSubtitle() const;
    bool hasProfiles() const;
    QString modeSubtitle() const;
    QVariantList tiles() const;
    bool killSwitchOn() const;
    QString killSwitchPalette() const;
    QString killSwitchTitle() const;
    QVariantList inspection() const;

    bool threatDataOn() const;
    bool autoBlockOn() const;
    QString domainsChip() const;
    QString addressesChip() const;
    QString updatedText() const;
    QString errorText() const;
    bool updating() const;

    QString blocklistSentence() const;
    bool clearEnabled() const;
    QStringList chips() const;
    QString moreEntries() const;
    QString selfTestStatus() const;
    QString selfTestButton() const;
    QString checkHint() const;

    QString blocklistText() const { return blocklistText_; }
    void setBlocklistText(const QString& text);
    bool addEnabled() const;
    bool placeholderShown() const { return blocklistText_.isEmpty(); }
    QString report() const;
    const std::vector<std::string>& rejected() const { return rejected_; }

    // The controls. Each commits through the rule store, the threat service or the firewall and
    // is told of the result by the change signals.
    Q_INVOKABLE void setProtection(bool on);
    // A mode in the order of the tiles.
    Q_INVOKABLE void selectLevel(int entry);
    Q_INVOKABLE void setKillSwitch(bool on);
    // A check in the order of `inspection`.
    Q_INVOKABLE void setInspection(int check, bool on);
    Q_INVOKABLE void setThreatData(bool on);
    Q_INVOKABLE void setAutoBlockThreats(bool on);
    // Refreshes the threat data, then scans the apps.
    Q_INVOKABLE void updateThreatLists();
    // Adds what the editor holds; empties it only when every line was read.
    Q_INVOKABLE void addToBlocklist();
    Q_INVOKABLE void clearBlocklist();
    Q_INVOKABLE void toggleSelfTestAddress();

Q_SIGNALS:
    void servicesChanged();
    void settingsChanged();
    void threatsChanged();
    void editorChanged();

private:
    QPointer<Firewall> firewall_;
    QPointer<RuleStore> rules_;
    QPointer<IntelService> intel_;
    QPointer<Scheduler> scheduler_;
    QString blocklistText_;
    std::vector<std::string> rejected_;
};

}  // namespace sentora
