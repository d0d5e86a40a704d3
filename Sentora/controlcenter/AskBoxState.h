#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "assistant/CommandCenter.h"

namespace sentora {

// The control centre's ask box: the order being typed, sent to the command centre as typed,
// and the plan or message that came of it. Applying a plan empties the field; cancelling keeps
// the order for another try.
class AskBoxState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        sentora::CommandCenter* commandCenter READ commandCenter WRITE setCommandCenter NOTIFY commandCenterChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Any text, blanks too: the command centre ignores an order of blanks itself.
    Q_PROPERTY(bool canSend READ canSend NOTIFY textChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY commandCenterChanged)
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY commandCenterChanged)
    Q_PROPERTY(QString planSummary READ planSummary NOTIFY commandCenterChanged)
    Q_PROPERTY(QString message READ message NOTIFY commandCenterChanged)

public:
    explicit AskBoxState(QObject* parent = nullptr) : QObject(parent) {}

    CommandCenter* commandCenter() const { return commands_; }
    // Set once.
    void setCommandCenter(CommandCenter* commands);
    // Works with this command centre.
    void attach(CommandCenter& commands);

    QString text() const { return text_; }
    void setText(const QString& text);
    bool canSend() const { return !text_.isEmpty(); }
    bool thinking() const { return commands_ && commands_->thinking(); }
    bool hasPlan() const { return commands_ && commands_->pending(); }
    QString planSummary() const;
    QString message() const;

    Q_INVOKABLE void send();
    Q_INVOKABLE void apply();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void textChanged();
    void commandCenterChanged();

private:
    QPointer<CommandCenter> commands_;
    QString text_;
};

}  // namespace sentora
