#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>

namespace sentora {

// A flag picture stretched over the item, its corners rounded by 2 points and a faint light
// border inside them. `present` is false without a picture: the flag then takes no room.
class FlagDrawing : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool present READ present NOTIFY imageChanged)

public:
    explicit FlagDrawing(QQuickItem* parent = nullptr);

    QImage image() const { return image_; }
    bool present() const { return !image_.isNull(); }
    void setImage(const QImage& image);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void imageChanged();

private:
    QImage image_;
};

}  // namespace sentora
