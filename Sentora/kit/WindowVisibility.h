#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QQuickItem>
#include <QWindow>

namespace sentora {

// Tells its view whether the window it sits in can be seen: shown, exposed (not covered, where
// the window system reports that) and not minimised. Views that animate or redraw on a timer
// pause while `windowVisible` is false. It draws nothing; `windowVisible` changes only when the
// answer does.
class WindowVisibilityReader : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool windowVisible READ windowVisible NOTIFY windowVisibleChanged)

public:
    // The answer for a window in this state; no window is never visible.
    static bool isVisible(const QWindow* window);

    explicit WindowVisibilityReader(QQuickItem* parent = nullptr);
    ~WindowVisibilityReader() override;

    bool windowVisible() const { return windowVisible_; }

Q_SIGNALS:
    void windowVisibleChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QQuickWindow* window);
    void update();

    QPointer<QQuickWindow> window_;
    QMetaObject::Connection visibilityConnection_;
    bool windowVisible_ = false;
};

}  // namespace sentora
