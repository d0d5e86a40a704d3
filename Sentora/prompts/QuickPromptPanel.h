#pragma once

#include <QPointer>

#include "prompts/PromptPanel.h"

class QQmlEngine;
class QQuickWindow;

namespace sentora {

class PromptWindow;

// The prompt panel as a floating tool window above every other window. It appears without taking
// the keyboard from the window the user works in; once they click it, Return and Ctrl+Backspace
// answer. Made on first use from the QML engine, then kept and re-placed.
class QuickPromptPanel final : public PromptPanel {
public:
    QuickPromptPanel(QQmlEngine& engine, PromptWindow& content);
    ~QuickPromptPanel() override;

    // PromptPanel
    void present() override;
    void dismiss() override;

    // Makes the window ahead of the first prompt, hidden, so that prompt is not kept waiting
    // while the view is built.
    void prepare();
    // Null until prepared or first presented.
    QQuickWindow* window() const;

private:
    QQmlEngine& engine_;
    PromptWindow& content_;
    QPointer<QQuickWindow> window_;
};

}  // namespace sentora
