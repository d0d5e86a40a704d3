#pragma once

#include <QObject>

class QQuickWindow;

namespace sentora {

// Gives back what a window's drawing holds while the window cannot be seen (minimised,
// unmapped): its scene graph and graphics context with every texture in them, then the heap
// they leave free. On a software renderer all of it sits in the process's own memory, tens of
// megabytes for the main window; the next frame makes it again, at the cost of a first frame.
class UnseenWindowRelease : public QObject {
    Q_OBJECT

public:
    // Follows `window` for as long as it lives.
    static void follow(QQuickWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit UnseenWindowRelease(QQuickWindow& window);
    void update();
    void release();

    QQuickWindow& window_;
    bool seen_ = false;
};

}  // namespace sentora
