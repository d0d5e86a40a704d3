#include "shell/TrayEntry.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QQuickWindow>
#include <QScreen>
#include <QSystemTrayIcon>

#include "menubar/MenuTracking.h"
#include "shell/AppCommands.h"
#include "shell/WindowRouter.h"

namespace sentora {

TrayEntry::TrayEntry(AppCommands& commands, WindowRouter& windows, MenuTracking& menuTracking, QObject* parent)
    : QObject(parent), windows_(windows), menu_(std::make_unique<QMenu>()) {
    menu_->addAction(tr("Open Sentora"), [&windows] { windows.open("main"); });
    menu_->addSeparator();
    menu_->addAction(tr("About Sentora"), [&commands] { commands.about(); });
    auto* check = menu_->addAction(tr("Check for Updates…"), [&commands] { commands.checkForUpdates(); });
    check->setEnabled(commands.checkForUpdatesEnabled());
    connect(&commands, &AppCommands::checkForUpdatesEnabledChanged, check,
            [check, &commands] { check->setEnabled(commands.checkForUpdatesEnabled()); });
    menu_->addSeparator();
    menu_->addAction(tr("Quit Sentora"), [] { QGuiApplication::quit(); });
    menuTracking.addApplicationMenu(*menu_);

    icon_ = std::make_unique<QSystemTrayIcon>(QIcon(":/qt/qml/Sentora/Resources/sentora.svg"));
    icon_->setToolTip("Sentora");
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) openControlCenter();
    });
    icon_->show();
}

TrayEntry::~TrayEntry() = default;

bool TrayEntry::isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool TrayEntry::isVisible() const { return icon_->isVisible(); }

void TrayEntry::openControlCenter() {
    windows_.open("menubar");
    auto* panel = windows_.window("menubar");
    if (!panel) return;
    // At the icon when the tray tells where it is, else at the pointer; kept on its screen.
    const auto iconArea = icon_->geometry();
    QPoint anchor = iconArea.isValid() ? iconArea.bottomLeft() : QCursor::pos();
    if (auto* screen = QGuiApplication::screenAt(anchor)) {
        const auto available = screen->availableGeometry();
        anchor.setX(
            std::clamp(anchor.x(), available.left(), std::max(available.left(), available.right() - panel->width())));
        anchor.setY(
            std::clamp(anchor.y(), available.top(), std::max(available.top(), available.bottom() - panel->height())));
    }
    panel->setPosition(anchor);
}

}  // namespace sentora
