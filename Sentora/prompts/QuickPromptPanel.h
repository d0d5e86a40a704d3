#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <functional>

#include "prompts/PromptPanel.h"

class QQmlEngine;
class QQuickWindow;

namespace sentora {

class PromptWindow;

// The prompt panel as a floating tool window above every other window. It takes the keyboard as it
// appears, so Return and Ctrl+Backspace answer it. Made ahead or on first use from the QML engine,
// then kept and re-placed.
class QuickPromptPanel final : public PromptPanel {
public:
    QuickPromptPanel(QQmlEngine& engine, PromptWindow& content);
    ~QuickPromptPanel() override;

    // PromptPanel
    void present() override;
    void dismiss() override;

    // Where the GL programs of the panel's first frame come from: Qt's program cache, or their
    // sources (the first launch after install). A program linked from source keeps the GL
    // stack's compiled forms of it for as long as its context lives (megabytes on a software
    // renderer), while one loaded from the cache does not.
    enum class Programs { cached, fromSource };
    // Makes the window ahead of the first prompt and draws it once out of sight, so that prompt
    // waits neither for the view to be built nor for its first frame: the graphics context, and
    // on a software renderer the compiling of every shader, come with that frame. With programs
    // from source, the window that linked them is then made again, and the new one finds them in
    // the cache.
    void prepare(Programs programs = Programs::cached);
    // Null until prepared or first presented.
    QQuickWindow* window() const;
    // What the panel must not cover when it appears (the open control centre); invalid for none.
    std::function<QRect()> occupied;

private:
    void make();
    void drawOutOfSight();
    void endDrawingOutOfSight();

    QQmlEngine& engine_;
    PromptWindow& content_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection outOfSightFrame_;
    bool makeAgainAfterDrawing_ = false;
};

}  // namespace sentora
