#pragma once

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>

namespace sentora {

// A wrapping row of its child items (FlowRowLayout), each at its own implicit size. Its implicit
// height is what the rows need in its width.
class FlowRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit FlowRow(QQuickItem* parent = nullptr);

    double spacing() const { return spacing_; }
    void setSpacing(double spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private:
    double spacing_ = 0;
};

}  // namespace sentora
