#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <cstdint>
#include <vector>

namespace tolva {
class ShieldSet;
}

namespace sentora {

// The content shields and their lists.
class ShieldService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the shield service: model.shields")

public:
    // Loads the cached lists and starts its own refresh.
    virtual void start() = 0;
    // The shield file of the lists in force, as the filter takes it.
    virtual std::vector<std::uint8_t> currentShieldFile() const = 0;
    // The lists in force, decoded once when they change; none before they are loaded.
    virtual const tolva::ShieldSet* current() const = 0;

Q_SIGNALS:
    // The lists in force changed: what `current()` gives is new.
    void currentChanged();
};

}  // namespace sentora
