#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <optional>
#include <string>

namespace sentora {

// Turns typed orders into confirmed plans: an order is submitted, thought over, and ends as a
// plan waiting for the user's yes or no, or as a message saying why no plan came of it.
// Carrying out a plan leaves a message that it was done. Lives on the GUI thread.
class CommandCenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the command centre: model.commandCenter")

public:
    // What an order would do, in a sentence, before the user agrees to it.
    struct Plan {
        std::string summary;

        friend bool operator==(const Plan&, const Plan&) = default;
    };

    explicit CommandCenter(QObject* parent = nullptr) : QObject(parent) {}

    bool thinking() const { return thinking_; }
    const std::optional<Plan>& pending() const { return pending_; }
    const std::optional<std::string>& message() const { return message_; }

    // Works out what the order asks; an order of nothing but blanks is ignored.
    virtual void submit(const std::string& order) = 0;
    // Carries out the pending plan, then says so in the message.
    virtual void apply() = 0;
    // Drops the pending plan; the message stays.
    void cancel() { setPending(std::nullopt); }

Q_SIGNALS:
    // Any of thinking, pending or message changed.
    void changed();

protected:
    void setThinking(bool thinking);
    void setPending(std::optional<Plan> plan);
    void setMessage(std::optional<std::string> message);

private:
    bool thinking_ = false;
    std::optional<Plan> pending_;
    std::optional<std::string> message_;
};

}  // namespace sentora
