#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuick3DGeometry>

namespace sentora {

// The solid parts of the 3D mascot for Qt Quick 3D: `part` "head" is the tray head's outline
// swollen into a cushion; "sparkle" and "bolt" are its accents. Each mesh is built once per
// process and shared by every figure.
class MascotShapeGeometry : public QQuick3DGeometry {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString part READ part WRITE setPart NOTIFY partChanged)

public:
    explicit MascotShapeGeometry(QQuick3DObject* parent = nullptr);

    QString part() const { return part_; }
    void setPart(const QString& part);

Q_SIGNALS:
    void partChanged();

private:
    void rebuild();

    QString part_;
};

}  // namespace sentora
