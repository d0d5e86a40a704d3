#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "identity/AppIdentity.h"
#include "rules/Rule.h"
#include "ruleseditor/RuleEditSheet.h"

namespace sentora {

// The rule editor sheet for QML: the rule under edit and the texts typed apart from it, the
// sentence that previews it, and the save that checks it first. The page gives it the stored
// rules, the apps it offers and what saving does; a failed save keeps the sheet open with the
// store's reason.
class RuleEditSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Rules page opens the editor: pageState.editor")
    Q_PROPERTY(bool isNew READ isNew CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString commitTitle READ commitTitle CONSTANT)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(QString action READ action NOTIFY changed)  // "allow" or "deny"
    // {key, name, path} of each app offered, in order; "Any app" is not among them.
    Q_PROPERTY(QVariantList apps READ apps CONSTANT)
    Q_PROPERTY(QString appKey READ appKey WRITE setAppKey NOTIFY changed)  // empty: any app
    Q_PROPERTY(QString appPath READ appPath NOTIFY changed)                // the chosen app's, or empty
    Q_PROPERTY(int appIndex READ appIndex NOTIFY changed)                  // 0: any app, else 1 + the app's
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)                     // {id, label}
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY changed)
    Q_PROPERTY(int kindIndex READ kindIndex NOTIFY changed)
    Q_PROPERTY(QString kindSentence READ kindSentence NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)
    Q_PROPERTY(bool showsValue READ showsValue NOTIFY changed)
    Q_PROPERTY(QString value READ value NOTIFY changed)
    Q_PROPERTY(QStringList lifetimes READ lifetimes NOTIFY changed)
    Q_PROPERTY(int lifetimeIndex READ lifetimeIndex NOTIFY changed)  // -1: none offered is the rule's
    Q_PROPERTY(QString direction READ direction WRITE setDirection NOTIFY changed)
    Q_PROPERTY(QString proto READ proto WRITE setProto NOTIFY changed)
    Q_PROPERTY(QString portLow READ portLow WRITE setPortLow NOTIFY changed)
    Q_PROPERTY(QString portHigh READ portHigh WRITE setPortHigh NOTIFY changed)
    Q_PROPERTY(QStringList profiles READ profiles CONSTANT)
    Q_PROPERTY(int profileIndex READ profileIndex NOTIFY changed)  // 0: all profiles
    Q_PROPERTY(QString group READ group WRITE setGroup NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(bool quick READ quick WRITE setQuick NOTIFY changed)
    Q_PROPERTY(bool ruleEnabled READ ruleEnabled WRITE setRuleEnabled NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    // Stores the rule; the reason when it could not.
    using Save = std::function<std::optional<std::string>(const tolva::Rule&)>;
    struct Context {
        std::function<std::vector<tolva::Rule>()> storedRules;
        std::vector<tolva::AppIdentity> apps;  // in the order offered
        std::vector<std::string> profiles;
        Save save;
        std::function<void()> close;
    };

    RuleEditSheetState(tolva::Rule rule, bool isNew, Context context, QObject* parent = nullptr);

    const RuleEditSheet& sheet() const { return sheet_; }
    const tolva::UUID& ruleID() const { return sheet_.rule.id; }

    bool isNew() const { return sheet_.isNew; }
    QString title() const;
    QString commitTitle() const;
    QString preview() const;
    QString action() const;
    QVariantList apps() const;
    QString appKey() const;
    void setAppKey(const QString& key);
    QString appPath() const;
    int appIndex() const;
    QVariantList kinds() const;
    QString kind() const;
    void setKind(const QString& kind);
    int kindIndex() const;
    QString kindSentence() const;
    QString placeholder() const;
    bool showsValue() const;
    QString value() const;
    QStringList lifetimes() const;
    int lifetimeIndex() const;
    QString direction() const;
    void setDirection(const QString& direction);
    QString proto() const;
    void setProto(const QString& proto);
    QString portLow() const;
    void setPortLow(const QString& text);
    QString portHigh() const;
    void setPortHigh(const QString& text);
    QStringList profiles() const;
    int profileIndex() const;
    QString group() const;
    void setGroup(const QString& text);
    QString note() const;
    void setNote(const QString& text);
    bool quick() const { return sheet_.rule.isQuick(); }
    void setQuick(bool quick);
    bool ruleEnabled() const { return sheet_.rule.enabled; }
    void setRuleEnabled(bool enabled);
    QString error() const;

    Q_INVOKABLE void setAction(const QString& action);
    // The app at `index` of the picker (0: any app).
    Q_INVOKABLE void chooseApp(int index);
    Q_INVOKABLE void chooseKind(int index);
    // The destination field was edited: a website's host is taken out of a pasted address.
    Q_INVOKABLE void setDestinationText(const QString& typed);
    Q_INVOKABLE void chooseLifetime(int index);
    Q_INVOKABLE void chooseProfile(int index);
    // Add rule / Save: checks, then stores and closes; or shows why not.
    Q_INVOKABLE void commit();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();

private:
    tolva::Rule previewRule() const;
    void edit(const std::function<void(tolva::Rule&)>& change);

    RuleEditSheet sheet_;
    Context context_;
};

}  // namespace sentora
