#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <optional>

#include "foundation/Date.h"

namespace sentora {

// Notes when the clipboard last changed, never what it holds: an app's first connection to a
// new destination right after a change is a sign that the risk picture weighs.
class ClipboardWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the clipboard watch: model.clipboard")
    Q_PROPERTY(bool canWatch READ canWatch CONSTANT)

public:
    virtual void start() = 0;
    // When the clipboard last changed while watched; none before the first change.
    virtual std::optional<tolva::Date> lastChangeAt() const { return std::nullopt; }
    // Whether the desktop tells this program when the clipboard changes at all.
    virtual bool canWatch() const { return false; }

Q_SIGNALS:
    void lastChangeAtChanged();
};

}  // namespace sentora
