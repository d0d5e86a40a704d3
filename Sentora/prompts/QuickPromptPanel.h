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

    // Makes the window ahead of the first prompt and draws it once out of sight, so that prompt
    // waits neither for the view to be built nor for its first frame: the graphics context, and
    // on a software renderer the compiling of every shader, come with that frame.
    void prepare();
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
};

}  // namespace sentora
