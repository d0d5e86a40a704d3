/*
 * Turns menu actions into calls on the model and the window router. Commands that lead into the
 * main window check their argument first, then open the window and only then ask for the page or
 * control, so a refused id or page leaves the screen as it was.
 */
#include "shell/AppCommands.h"

#include <QDesktopServices>
#include <QUrl>

#include "foundation/RawValue.h"
#include "help/HelpCatalog.h"
#include "helpcenter/HelpTopicView.h"
#include "menubar/MenuTracking.h"
#include "navigation/ShowMeWhere.h"
#include "settings/AppUpdater.h"
#include "shell/AppModel.h"
#include "shell/ControlCenterWindow.h"
#include "shell/VersionText.h"
#include "shell/WindowRouter.h"

namespace sentora {

AppCommands::AppCommands(AppModel& model, WindowRouter& windows, QObject* parent)
    : QObject(parent), model_(model), windows_(windows) {
    // Signal to signal: menus read the enabled flag again whenever the updater's state changes,
    // and no copy of it is kept here.
    connect(&model_.appUpdater(), &AppUpdater::checkingChanged, this, &AppCommands::checkForUpdatesEnabledChanged);
}

AppCommands::~AppCommands() = default;

void AppCommands::about() { windows_.open("about"); }

void AppCommands::checkForUpdates() {
    windows_.open("about");
    // While a check runs the window still opens, but no second check is started.
    if (checkForUpdatesEnabled()) model_.appUpdater().check([] {});
}

void AppCommands::openWindow(const QString& id) { windows_.open(id); }

void AppCommands::showMeWhere(const QString& topicID) {
    const auto* topic = tolva::HelpCatalog::topic(topicID.toStdString());
    if (!topic || !topic->destination.pageValue()) return;
    windows_.open("main");
    ShowMeWhere::post(*topic, model_.navigation(), model_.scheduler());
}

void AppCommands::goTo(int page) {
    const auto pages = tolva::allCases<Page>();
    // The page comes from QML as a bare number. With five pages, 0 to 4 pass, while -1 and 5 stop
    // here, before they could index the list.
    if (page < 0 || page >= static_cast<int>(pages.size())) return;
    windows_.open("main");
    ShowMeWhere::goTo(pages[static_cast<std::size_t>(page)], model_.navigation());
}

void AppCommands::openDocs() {
    const auto home = HelpTopicView::docsHome(tolva::HelpTopic::defaultDocumentationSite);
    QDesktopServices::openUrl(QUrl(QString::fromStdString(home)));
}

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

// Qualified to reach the free function, which the member of the same name hides here.
QString AppCommands::versionText() const { return QString::fromStdString(sentora::versionText()); }

}  // namespace sentora
