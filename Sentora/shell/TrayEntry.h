#pragma once

#include <QObject>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace sentora {

class AppCommands;
class MenuTracking;
class WindowRouter;

// The application's item in the desktop's tray: a click opens the control centre, its menu
// holds the application's commands. Screen updates are held while the menu is open.
class TrayEntry : public QObject {
    Q_OBJECT

public:
    TrayEntry(AppCommands& commands, WindowRouter& windows, MenuTracking& menuTracking, QObject* parent = nullptr);
    ~TrayEntry() override;

    // Whether the desktop shows tray items at all.
    static bool isAvailable();
    bool isVisible() const;

private:
    void openControlCenter();

    WindowRouter& windows_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace sentora
