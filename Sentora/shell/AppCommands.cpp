#include "shell/AppCommands.h"

#include "menubar/MenuTracking.h"
#include "settings/AppUpdater.h"
#include "shell/AppModel.h"
#include "shell/ControlCenterWindow.h"
#include "shell/VersionText.h"
#include "shell/WindowRouter.h"

namespace sentora {

AppCommands::AppCommands(AppModel& model, WindowRouter& windows, QObject* parent)
    : QObject(parent), model_(model), windows_(windows) {
    connect(&model_.appUpdater(), &AppUpdater::checkingChanged, this, &AppCommands::checkForUpdatesEnabledChanged);
}

AppCommands::~AppCommands() = default;

void AppCommands::about() { windows_.open("about"); }

void AppCommands::checkForUpdates() {
    windows_.open("about");
    if (checkForUpdatesEnabled()) model_.appUpdater().check([] {});
}

void AppCommands::openWindow(const QString& id) { windows_.open(id); }

void AppCommands::openControlCenter() { ControlCenterWindow::show(windows_); }

void AppCommands::windowMenuOpened(QObject* menu) {
    if (menu) model_.menuTracking().windowMenuOpened(*menu);
}

void AppCommands::windowMenuClosed(QObject* menu) {
    if (menu) model_.menuTracking().windowMenuClosed(*menu);
}

void AppCommands::quit() { Q_EMIT quitRequested(); }

void AppCommands::setTrayShown(bool shown) {
    if (trayShown_ == shown) return;
    trayShown_ = shown;
    Q_EMIT trayShownChanged();
}

bool AppCommands::checkForUpdatesEnabled() const { return !model_.appUpdater().isChecking(); }

QString AppCommands::versionText() const { return QString::fromStdString(sentora::versionText()); }

}  // namespace sentora
