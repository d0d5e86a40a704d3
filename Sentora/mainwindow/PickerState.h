#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace sentora {

class RuleStore;

// What the mode, security-level and profile pickers show, read from the rule store, and the
// choices they make, committed through SettingsPickers. Entries are passed as their position:
// the modes and levels in their fixed order, the profiles after "No profile" in the user's order.
class PickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY rulesChanged)
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_PROPERTY(QStringList modeTitles READ modeTitles CONSTANT)
    Q_PROPERTY(QStringList modeSymbols READ modeSymbols CONSTANT)
    Q_PROPERTY(QString modeHelp READ modeHelp CONSTANT)
    Q_PROPERTY(int mode READ mode NOTIFY settingsChanged)
    Q_PROPERTY(QStringList levelTitles READ levelTitles CONSTANT)
    Q_PROPERTY(QStringList levelSymbols READ levelSymbols CONSTANT)
    Q_PROPERTY(int level READ level NOTIFY settingsChanged)
    Q_PROPERTY(QString levelSummary READ levelSummary NOTIFY settingsChanged)
    Q_PROPERTY(bool hasProfiles READ hasProfiles NOTIFY settingsChanged)
    Q_PROPERTY(QStringList profileEntries READ profileEntries NOTIFY settingsChanged)
    // The active place's entry; -1 when it names a place no longer in the list.
    Q_PROPERTY(int profile READ profile NOTIFY settingsChanged)
    Q_PROPERTY(QString profileTitle READ profileTitle NOTIFY settingsChanged)

public:
    explicit PickerState(QObject* parent = nullptr) : QObject(parent) {}

    RuleStore* rules() const;
    // Set once.
    void setRules(RuleStore* rules);

    QStringList modeTitles() const;
    QStringList modeSymbols() const;
    QString modeHelp() const;
    int mode() const;
    QStringList levelTitles() const;
    QStringList levelSymbols() const;
    int level() const;
    QString levelSummary() const;
    bool hasProfiles() const;
    QStringList profileEntries() const;
    int profile() const;
    QString profileTitle() const;

    Q_INVOKABLE void chooseMode(int entry);
    Q_INVOKABLE void chooseLevel(int entry);
    // Entry 0 is "No profile".
    Q_INVOKABLE void chooseProfile(int entry);

Q_SIGNALS:
    void rulesChanged();
    void settingsChanged();

private:
    QPointer<RuleStore> rules_;
};

}  // namespace sentora
