#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "foundation/UUID.h"
#include "knowledge/KnowledgeEntry.h"
#include "knowledge/ObservedTraffic.h"
#include "prompts/PromptCard.h"
#include "prompts/PromptChoices.h"
#include "scheduling/Scheduler.h"

namespace sentora {

class LogoStore;
class PromptQueue;

// The content of the prompt panel: the card of the queue's head, the user's two answer choices
// and the countdown to the head's deadline. The choices return to "Only this address" and
// "Always" whenever another prompt becomes the head; Allow and Block turn them into the answer.
class PromptWindow : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing NOTIFY cardChanged)
    Q_PROPERTY(QObject* logos READ logos CONSTANT)
    Q_PROPERTY(QString appPath READ appPath NOTIFY cardChanged)
    Q_PROPERTY(QString title READ title NOTIFY cardChanged)
    Q_PROPERTY(QString hostText READ hostText NOTIFY cardChanged)
    Q_PROPERTY(QString country READ country NOTIFY cardChanged)
    Q_PROPERTY(QString destinationLine READ destinationLine NOTIFY cardChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY cardChanged)
    Q_PROPERTY(QString badgeSymbol READ badgeSymbol NOTIFY cardChanged)
    Q_PROPERTY(QColor badgeColor READ badgeColor NOTIFY cardChanged)
    Q_PROPERTY(QString suggestionText READ suggestionText NOTIFY cardChanged)
    Q_PROPERTY(bool leansBlock READ leansBlock NOTIFY cardChanged)
    Q_PROPERTY(QColor suggestionTint READ suggestionTint NOTIFY cardChanged)
    Q_PROPERTY(int waiting READ waiting NOTIFY cardChanged)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY cardChanged)
    Q_PROPERTY(QVariantList detailRows READ detailRows NOTIFY cardChanged)
    Q_PROPERTY(bool hasWhy READ hasWhy NOTIFY cardChanged)
    // Why people block the destination and what this machine saw of it: title, summary, sends,
    // whyBlock and ifBlocked (absent when the entry has none), seen (the traffic sentence, absent
    // when nothing was seen), findings, source and sourceURL (absent without a source).
    Q_PROPERTY(QVariantMap why READ why NOTIFY cardChanged)
    Q_PROPERTY(QStringList scopeLabels READ scopeLabels NOTIFY cardChanged)
    Q_PROPERTY(int scopeIndex READ scopeIndex NOTIFY choicesChanged)
    Q_PROPERTY(QStringList lifetimeLabels READ lifetimeLabels CONSTANT)
    Q_PROPERTY(int lifetimeIndex READ lifetimeIndex NOTIFY choicesChanged)
    Q_PROPERTY(QString optionsHelp READ optionsHelp NOTIFY choicesChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)

public:
    PromptWindow(PromptQueue& queue, Scheduler& scheduler, LogoStore& logos, QObject* parent = nullptr);
    ~PromptWindow() override;

    // The head's card; none while no prompt waits.
    const std::optional<PromptCard>& card() const { return card_; }
    ScopeChoice scope() const { return scope_; }
    LifetimeChoice lifetime() const { return lifetime_; }
    const std::vector<ScopeChoice>& scopes() const { return scopes_; }

    // Keys pressed this soon after a prompt appears were meant for the window the user was
    // typing in: they answer nothing.
    static constexpr double keyboardGrace = 0.5;

    // Allow or Block on the head prompt, with the current choices.
    Q_INVOKABLE void allow() { answer(tolva::Action::allow); }
    Q_INVOKABLE void block() { answer(tolva::Action::deny); }
    void answer(tolva::Action action);
    // Return presses the highlighted button: Block when the card leans to blocking, else Allow.
    Q_INVOKABLE void pressReturn();
    // Ctrl+Backspace always blocks.
    Q_INVOKABLE void pressBlockKey();
    // An index into `scopeLabels` or `lifetimeLabels`; out of range is ignored.
    Q_INVOKABLE void chooseScope(int index);
    Q_INVOKABLE void chooseLifetime(int index);

    bool showing() const { return card_.has_value(); }
    // Where the view gets the app's icon from.
    QObject* logos() const;
    QString appPath() const;
    QString title() const;
    QString hostText() const;
    QString country() const;
    QString destinationLine() const;
    QString badgeText() const;
    QString badgeSymbol() const;
    QColor badgeColor() const;
    QString suggestionText() const;
    bool leansBlock() const { return card_ && card_->leansBlock(); }
    // Whether keys answer the head yet.
    bool keysAnswer() const;
    QColor suggestionTint() const;
    int waiting() const { return waiting_; }
    QString waitingText() const;
    QVariantList detailRows() const;
    bool hasWhy() const { return why_.has_value(); }
    QVariantMap why() const;
    QStringList scopeLabels() const;
    int scopeIndex() const;
    QStringList lifetimeLabels() const;
    int lifetimeIndex() const { return static_cast<int>(lifetime_); }
    QString optionsHelp() const;
    QString countdownText() const { return countdownText_; }

Q_SIGNALS:
    void cardChanged();
    void choicesChanged();
    void countdownChanged();
    // Another prompt became the head.
    void headReplaced();

private:
    void headChanged();
    void tick();
    void setChoices(ScopeChoice scope, LifetimeChoice lifetime);

    PromptQueue& queue_;
    Scheduler& scheduler_;
    LogoStore& logos_;
    std::optional<PromptCard> card_;
    std::optional<tolva::UUID> headID_;
    tolva::Date deadline_;
    double shownAt_ = 0;  // on the scheduler's continuous clock
    int waiting_ = 0;
    std::vector<ScopeChoice> scopes_;
    std::optional<tolva::KnowledgeEntry> why_;
    std::optional<tolva::ObservedTraffic> observed_;
    ScopeChoice scope_ = defaultScope;
    LifetimeChoice lifetime_ = defaultLifetime;
    bool lifetimeChosen_ = false;  // by the user, for this head
    QString countdownText_;
    ScheduledTask countdownTask_;
};

}  // namespace sentora
