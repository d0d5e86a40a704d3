#pragma once

#include <QClipboard>
#include <QPointer>
#include <optional>

#include "places/ClipboardWatch.h"

namespace sentora {

class Scheduler;

// The desktop's clipboard through Qt: X11 (and Wayland compositors that share it) signal each
// change of the clipboard's owner, so nothing is polled and the contents are never asked for.
// A change is dated when the signal arrives.
class QtClipboardWatch final : public ClipboardWatch {
    Q_OBJECT

public:
    // `clipboard` may be absent (no display); `scheduler` outlives the watch.
    QtClipboardWatch(QClipboard* clipboard, Scheduler& scheduler, bool signalsChanges);

    // ClipboardWatch
    void start() override;
    std::optional<tolva::Date> lastChangeAt() const override { return lastChangeAt_; }
    bool canWatch() const override { return clipboard_ && signalsChanges_; }

    // Whether the windowing system of this run tells of clipboard changes (X11 does).
    static bool platformSignalsChanges();

private:
    void changed(QClipboard::Mode mode);

    QPointer<QClipboard> clipboard_;
    Scheduler& scheduler_;
    bool signalsChanges_;
    QMetaObject::Connection connection_;
    std::optional<tolva::Date> lastChangeAt_;
};

}  // namespace sentora
