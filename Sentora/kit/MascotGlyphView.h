#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>

namespace sentora {

// One of the tray's pictures in a view: `picture` names a head's mood ("protected", "observing",
// "lockdown", "killSwitch"), drawn in `tint`, or "blocked" or "surge", which keep their colours.
// It is as large as the picture: 18 points, the surge badge a little smaller.
class MascotGlyphView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString picture READ picture WRITE setPicture NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY changed)

public:
    explicit MascotGlyphView(QQuickItem* parent = nullptr);

    QString picture() const { return picture_; }
    QColor tint() const { return tint_; }
    void setPicture(const QString& picture);
    void setTint(const QColor& tint);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QImage render(double scale) const;

    QString picture_ = QStringLiteral("protected");
    QColor tint_ = Qt::white;
};

}  // namespace sentora
