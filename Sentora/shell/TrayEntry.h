#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "menubar/StatusLabel.h"

class QMenu;
class QQuickWindow;
class QSystemTrayIcon;

namespace sentora {

class AppCommands;
class AppModel;
class BlockFlash;
class WindowRouter;

// The application's item in the desktop's tray: its picture shows the protection's state, a
// flash after a block and an unusual upload; its tooltip the words and rates. A click opens the
// control centre, a second click hides it; its menu holds the application's commands. Screen
// updates are held while the menu is open.
class TrayEntry : public QObject {
    Q_OBJECT

public:
    TrayEntry(AppModel& model, AppCommands& commands, WindowRouter& windows, QObject* parent = nullptr);
    ~TrayEntry() override;

    // Whether the desktop shows tray items at all.
    static bool isAvailable();
    bool isVisible() const;
    // Where the tray shows the icon; invalid while the tray has not told.
    QRect geometry() const;
    const StatusLabel::Look& look() const { return look_; }
    QString toolTip() const;

    // What a click on the item does: the panel opens under the item, or hides when it shows.
    void toggleControlCenter();

Q_SIGNALS:
    void lookChanged();

private:
    StatusLabel::Inputs labelInputs() const;
    void refreshLabel();
    void openControlCenter();

    AppModel& model_;
    WindowRouter& windows_;
    std::unique_ptr<BlockFlash> flash_;
    std::int64_t blockedSeen_ = 0;
    // When the panel last went off screen, on the continuous clock.
    std::optional<double> panelHiddenAt_;
    // The panel whose hiding is watched: the router makes a new one after each close.
    QPointer<QQuickWindow> watchedPanel_;
    StatusLabel::Look look_;
    bool drawn_ = false;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace sentora
