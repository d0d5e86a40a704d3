#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <algorithm>

namespace sentora {

// The floating panel that shows the head of the prompt queue. It is made the first time it is
// presented and then kept: presenting again re-places it and brings it to the front.
class PromptPanel {
public:
    // The panel's size when it is first made.
    static constexpr QSize initialSize{460, 300};
    // Its distance from the top-right corner of the screen's available area.
    static constexpr int margin = 16;

    virtual ~PromptPanel() = default;

    // At the top right of the main screen's available area (below the desktop's panels), in
    // front of every window, taking the keyboard without raising the rest of the application.
    virtual void present() = 0;
    virtual void dismiss() = 0;

    // Where a panel of `size` goes on a screen whose area free of desktop panels is `available`:
    // its top-right corner, or beside `occupied` (the open control centre) when it would cover it,
    // kept on the screen.
    static QPoint placement(const QRect& available, QSize size, const QRect& occupied = {}) {
        QPoint corner{available.x() + available.width() - size.width() - margin, available.y() + margin};
        if (occupied.isValid() && occupied.intersects(QRect(corner, size)))
            corner.setX(std::max(available.x() + margin, occupied.x() - margin - size.width()));
        return corner;
    }
};

// No panel: the prompts wait unseen until their deadline answers them.
class NoPromptPanel final : public PromptPanel {
public:
    void present() override {}
    void dismiss() override {}
};

}  // namespace sentora
