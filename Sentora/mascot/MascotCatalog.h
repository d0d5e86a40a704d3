#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

namespace sentora {

// The mascot pictures that have a 3D figure and the figures' names, in one order, for QML.
class MascotCatalog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList pictures READ pictures CONSTANT)
    Q_PROPERTY(QStringList models READ models CONSTANT)

public:
    using QObject::QObject;
    QStringList pictures() const;
    QStringList models() const;
};

}  // namespace sentora
