#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "assistant/AIEngine.h"
#include "assistant/CommandCenter.h"
#include "rules/RuleStore.h"

namespace sentora {

// An ask box for orders to Vigila (Home's Ask bar, the control centre's field): the order being
// typed, sent to the command centre as typed; the ready-made orders of its chips; the line that
// says whether the assistant's model can be used; and the plan or message that came of the last
// order. Applying a plan empties the field; cancelling keeps the order for another try.
class AskBoxState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        sentora::CommandCenter* commandCenter READ commandCenter WRITE setCommandCenter NOTIFY commandCenterChanged)
    Q_PROPERTY(sentora::AIEngine* ai READ ai WRITE setAI NOTIFY aiChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY rulesChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Any text, blanks too: the command centre ignores an order of blanks itself.
    Q_PROPERTY(bool canSend READ canSend NOTIFY textChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY commandCenterChanged)
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY commandCenterChanged)
    Q_PROPERTY(QString planSummary READ planSummary NOTIFY commandCenterChanged)
    Q_PROPERTY(QStringList planDetails READ planDetails NOTIFY commandCenterChanged)
    Q_PROPERTY(bool planUsedAI READ planUsedAI NOTIFY commandCenterChanged)
    // The last message, while no plan waits.
    Q_PROPERTY(QString message READ message NOTIFY commandCenterChanged)
    Q_PROPERTY(QStringList chipTitles READ chipTitles CONSTANT)
    Q_PROPERTY(QStringList chipSymbols READ chipSymbols CONSTANT)
    Q_PROPERTY(sentora::AskBoxState::Status status READ status NOTIFY aiStateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY aiStateChanged)
    Q_PROPERTY(double statusProgress READ statusProgress NOTIFY aiStateChanged)
    Q_PROPERTY(QString addAITitle READ addAITitle CONSTANT)
    // The model server's set-up guide belongs under the box.
    Q_PROPERTY(bool showsGuide READ showsGuide NOTIFY aiStateChanged)
    // The security mode's raw name and the kill switch, for the thinking waves' colours.
    Q_PROPERTY(QString level READ level NOTIFY modeChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY modeChanged)

public:
    // What the status line shows.
    enum class Status { Nothing, Downloading, Failed, Loading, Ready, Unsupported, AddAI };
    Q_ENUM(Status)

    // A ready-made order: its fill goes into the field, and is sent at once when it is complete.
    struct Chip {
        const char* title;
        const char* symbol;
        const char* fill;
        bool run;
    };
    static constexpr Chip chips[] = {
        {"Block an app…", "hand.raised", "block ", false},
        {"Allow a company…", "checkmark.seal", "allow ", false},
        {"Coffee shop mode", "cup.and.saucer", "go in coffee shop mode", true},
        {"Paranoid mode", "lock.shield", "go in paranoid mode", true},
    };
    // The size the status line's add-AI chip names.
    static constexpr std::uint64_t onDeviceModelBytes = 1'500'000'000;

    explicit AskBoxState(QObject* parent = nullptr) : QObject(parent) {}

    CommandCenter* commandCenter() const { return commands_; }
    // Set once.
    void setCommandCenter(CommandCenter* commands);
    // Works with this command centre.
    void attach(CommandCenter& commands);
    AIEngine* ai() const { return ai_; }
    void setAI(AIEngine* ai);
    RuleStore* rules() const { return rules_; }
    void setRules(RuleStore* rules);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool canSend() const { return !text_.isEmpty(); }
    bool thinking() const { return commands_ && commands_->thinking(); }
    bool hasPlan() const { return commands_ && commands_->pending(); }
    QString planSummary() const;
    QStringList planDetails() const;
    bool planUsedAI() const;
    QString message() const;
    QStringList chipTitles() const;
    QStringList chipSymbols() const;
    Status status() const;
    QString statusText() const;
    double statusProgress() const;
    QString addAITitle() const;
    bool showsGuide() const;
    QString level() const;
    bool killSwitch() const;

    Q_INVOKABLE void send();
    Q_INVOKABLE void apply();
    Q_INVOKABLE void cancel();
    // Puts chip `index`'s order into the field and sends it when it is whole; true when the field
    // should take the keyboard for the rest of the order.
    Q_INVOKABLE bool useChip(int index);

Q_SIGNALS:
    void textChanged();
    void commandCenterChanged();
    void aiChanged();
    void rulesChanged();
    void aiStateChanged();
    void modeChanged();

private:
    QPointer<CommandCenter> commands_;
    QPointer<AIEngine> ai_;
    QPointer<RuleStore> rules_;
    QString text_;
};

}  // namespace sentora
