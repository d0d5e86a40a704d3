#pragma once

#include <QObject>
#include <QPointer>

#include "prompts/PromptPanel.h"

class QQmlEngine;
class QQuickWindow;

namespace sentora {

class PromptWindow;

// The prompt panel as a floating tool window above every other window. It appears without taking
// the keyboard from the window the user works in; once they click it, Return and Ctrl+Backspace
// answer. Made ahead or on first use from the QML engine, then kept and re-placed.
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
