#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "activity/ActivityIntent.h"
#include "foundation/UUID.h"
#include "orders/FirewallCommand.h"
#include "rules/Rule.h"
#include "security/SecurityLevel.h"
#include "shields/Shield.h"

namespace sentora {

// Turns typed orders into confirmed plans: an order is submitted, thought over, and ends as a
// plan waiting for the user's yes or no, or as a message saying why no plan came of it.
// Carrying out a plan leaves a message saying what was done. Lives on the GUI thread.
class CommandCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the command centre: model.commandCenter")

public:
    // What an order would change, described, before the user agrees to it. A plan of this
    // centre fills one kind of change; `apply` carries out every field that is filled.
    struct Plan {
        tolva::UUID id;
        std::string request;  // the order as submitted, trimmed
        std::string summary;
        std::vector<std::string> details;
        std::vector<tolva::Rule> addRules;
        std::vector<tolva::UUID> removeRuleIDs;
        std::optional<tolva::SecurityLevel> security;
        std::optional<tolva::FirewallCommand::OperatingMode> mode;
        std::optional<bool> killSwitch;
        std::optional<bool> firewall;  // protection on, or paused
        std::optional<tolva::ActivityIntent> activity;
        std::optional<tolva::Shield> shield;
        bool shieldOn = true;
        std::optional<bool> childSafety;
        std::optional<bool> safariOnly;
        std::optional<std::pair<std::string, bool>> page;  // as written in the order; true blocks it
        bool usedAI = false;

        friend bool operator==(const Plan&, const Plan&) = default;
    };

    // What reading an order came to: a plan, or the sentence that says why none came of it.
    struct NotUnderstood {
        std::string text;
        friend bool operator==(const NotUnderstood&, const NotUnderstood&) = default;
    };
    using Outcome = std::variant<Plan, NotUnderstood>;

    explicit CommandCenter(QObject* parent = nullptr) : QObject(parent) {}

    bool thinking() const { return thinking_; }
    const std::optional<Plan>& pending() const { return pending_; }
    const std::optional<std::string>& message() const { return message_; }
    // The orders applied, newest first, for as long as the program runs.
    const std::vector<std::string>& history() const { return history_; }

    // The pending plan's and the message's texts, empty without them.
    QString planSummary() const;
    QStringList planDetails() const;
    QString messageText() const;

    // Works out what the order asks; an order of nothing but blanks is ignored.
    virtual void submit(const std::string& order) = 0;
    // Carries out the pending plan, then says what was done in the message.
    virtual void apply() = 0;
    // Drops the pending plan; the message stays.
    void cancel() { setPending(std::nullopt); }

Q_SIGNALS:
    // Any of thinking, pending, message or history changed.
    void changed();

protected:
    void setThinking(bool thinking);
    void setPending(std::optional<Plan> plan);
    void setMessage(std::optional<std::string> message);
    void recordApplied(std::string request);

private:
    bool thinking_ = false;
    std::optional<Plan> pending_;
    std::optional<std::string> message_;
    std::vector<std::string> history_;
};

}  // namespace sentora
