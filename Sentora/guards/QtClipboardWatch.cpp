/*
 * Dates each change of the desktop clipboard by the scheduler's clock when Qt signals it, and
 * tells listeners; nothing is recorded before start().
 */
#include "guards/QtClipboardWatch.h"

#include <QGuiApplication>

#include "scheduling/Scheduler.h"

namespace sentora {

QtClipboardWatch::QtClipboardWatch(QClipboard* clipboard, Scheduler& scheduler, bool signalsChanges)
    : clipboard_(clipboard), scheduler_(scheduler), signalsChanges_(signalsChanges) {}

bool QtClipboardWatch::platformSignalsChanges() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }

void QtClipboardWatch::start() {
    if (!clipboard_) return;
    // A second start() would otherwise connect twice and handle each signal twice.
    disconnect(connection_);
    connection_ = connect(clipboard_, &QClipboard::changed, this, &QtClipboardWatch::changed);
}

void QtClipboardWatch::changed(QClipboard::Mode mode) {
    // X11's mouse selection signals here too and is not a copy.
    if (mode != QClipboard::Clipboard) return;
    const auto now = scheduler_.now();
    if (lastChangeAt_ == now) return;
    lastChangeAt_ = now;
    Q_EMIT lastChangeAtChanged();
}

}  // namespace sentora
