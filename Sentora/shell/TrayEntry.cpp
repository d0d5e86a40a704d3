/*
 * Keeps a system tray icon, its menu and its panel in step with the model. Signals from the
 * connections, the firewall, the rules and the block flash all end in one refresh, which gathers
 * the inputs, derives a look and redraws when the look differs. Clicks take another path, which
 * opens or closes the control centre and remembers when it was last hidden. The model, commands
 * and windows are borrowed and must outlive this object.
 */
#include "shell/TrayEntry.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <algorithm>

#include "connections/ConnectionStore.h"
#include "firewall/Firewall.h"
#include "foundation/Localization.h"
#include "menubar/BlockFlash.h"
#include "menubar/DockedTrayIcon.h"
#include "menubar/MenuTracking.h"
#include "menubar/TrayPicture.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "shell/AppCommands.h"
#include "shell/AppModel.h"
#include "shell/ControlCenterWindow.h"
#include "shell/WindowRouter.h"

namespace sentora {
namespace {

// The English wording is itself the lookup key, so editing a string below also changes which
// translation is found.
QString menuText(std::string_view key) { return QString::fromStdString(tolva::localized(key)); }

}  // namespace

// The blocked count starts from the current total, so that blocks from before the icon existed do
// not count as news.
TrayEntry::TrayEntry(AppModel& model, AppCommands& commands, WindowRouter& windows, QObject* parent)
    : QObject(parent),
      model_(model),
      windows_(windows),
      flash_(std::make_unique<BlockFlash>(model.scheduler())),
      blockedSeen_(model.connections().totalBlocked()),
      menu_(std::make_unique<QMenu>()) {
    menu_->addAction(menuText("Open Sentora"), [&windows] { windows.open("main"); });
    menu_->addSeparator();
    menu_->addAction(menuText("About Sentora"), [&commands] { commands.about(); });
    auto* check = menu_->addAction(menuText("Check for Updates…"), [&commands] { commands.checkForUpdates(); });
    // The signal below reports changes alone, so the starting state has to be set by hand.
    check->setEnabled(commands.checkForUpdatesEnabled());
    // With the action as context, the connection ends when the menu deletes it, and the lambda
    // cannot touch a dead action.
    connect(&commands, &AppCommands::checkForUpdatesEnabledChanged, check,
            [check, &commands] { check->setEnabled(commands.checkForUpdatesEnabled()); });
    menu_->addSeparator();
    menu_->addAction(menuText("Quit Sentora"), [&commands] { commands.quit(); });
    model.menuTracking().addApplicationMenu(*menu_);

    icon_ = std::make_unique<QSystemTrayIcon>();
    // QSystemTrayIcon does not take ownership of its menu, which is why `menu_` is kept as a
    // member.
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A second click soon after the first is reported as a double click alone: it toggles
        // the panel as any click does.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) toggleControlCenter();
    });

    auto& connections = model.connections();
    connect(&connections, &ConnectionStore::totalBlockedChanged, this, [this] {
        const auto blocked = model_.connections().totalBlocked();
        // Stores the new total and passes on the old one in a single step: with 40 seen and a
        // total of 42, the flash gets 40 and 42, and the next change starts from 42.
        flash_->blockedCountChanged(std::exchange(blockedSeen_, blocked), blocked);
        refreshLabel();
    });
    // The list deduces a single type, so a signal with different parameters needs a connect of its
    // own.
    for (auto signal : {&ConnectionStore::currentRateChanged, &ConnectionStore::uploadSurgesChanged}) {
        connect(&connections, signal, this, &TrayEntry::refreshLabel);
    }
    connect(&model.firewall(), &Firewall::protectionChanged, this, &TrayEntry::refreshLabel);
    connect(&model.rules(), &RuleStore::appSettingsChanged, this, &TrayEntry::refreshLabel);
    // Flashing can change without a new block, for instance when it ends, so it needs its own
    // route to the label.
    connect(flash_.get(), &BlockFlash::flashingChanged, this, &TrayEntry::refreshLabel);
    // Gives the icon its picture and tooltip before it is shown.
    refreshLabel();
    icon_->show();
}

TrayEntry::~TrayEntry() = default;

bool TrayEntry::isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool TrayEntry::isVisible() const { return icon_->isVisible(); }

// The docked area comes first; Qt's own geometry is the fallback and may be empty where the
// platform does not tell.
QRect TrayEntry::geometry() const { return dockedTrayIconArea().value_or(icon_->geometry()); }

QString TrayEntry::toolTip() const { return icon_->toolTip(); }

StatusLabel::Inputs TrayEntry::labelInputs() const {
    auto& connections = model_.connections();
    const auto& app = model_.rules().appSettings();
    const auto& rate = connections.currentRate();
    // Without a current rate both directions count as 0 bytes.
    return {
        .status = model_.firewall().menuBarStatus(),
        .autopilot = app.autopilot,
        .showRates = app.showRatesInMenuBar,
        .flashing = flash_->flashing(),
        .bytesIn = rate ? rate->bytesIn : 0,
        .bytesOut = rate ? rate->bytesOut : 0,
        .surges = connections.uploadSurges(),
    };
}

// Runs on every change of an input; the picture is drawn again only when the look changed.
void TrayEntry::refreshLabel() {
    const auto inputs = labelInputs();
    auto look = StatusLabel::look(inputs);
    // Set before the early return, because the byte counts can change while the look stays the
    // same.
    icon_->setToolTip(QString::fromStdString(StatusLabel::tooltip(look, inputs.bytesIn, inputs.bytesOut)));
    // `drawn_` forces the first drawing, even if the first look happens to equal the initial value
    // of `look_`.
    if (drawn_ && look == look_) return;
    look_ = std::move(look);
    drawn_ = true;
    QIcon picture;
    // One pixmap for normal and one for double density, from which QIcon picks.
    for (double scale : {1.0, 2.0}) picture.addPixmap(QPixmap::fromImage(TrayPicture::draw(look_, scale)));
    icon_->setIcon(picture);
    // Comes last, so that listeners find the new look and icon in place.
    Q_EMIT lookChanged();
}

void TrayEntry::toggleControlCenter() {
    // A click on the icon takes the focus from the open panel, which hides before the tray
    // reports the click: that click closed the panel and opens nothing.
    constexpr double sameClick = 0.3;
    auto* panel = windows_.window("menubar");
    if (panel && panel->isVisible()) {
        panel->close();
        return;
    }
    // With the panel hidden at uptime 10.0, a click at 10.1 is ignored and one at 10.4 opens it
    // again. If it was never hidden, the click opens it straight away.
    if (panelHiddenAt_ && model_.scheduler().uptime() - *panelHiddenAt_ < sameClick) return;
    openControlCenter();
}

void TrayEntry::openControlCenter() {
    // Under the icon when the tray tells where it is, else at the pointer.
    auto* panel = ControlCenterWindow::show(windows_, geometry());
    if (!panel) return;
    // Connects once per window: without this check each opening would add another handler to the
    // same panel. A different window gets its own.
    if (panel != watchedPanel_) {
        watchedPanel_ = panel;
        // This time is what toggleControlCenter compares with the next click.
        connect(panel, &QWindow::visibleChanged, this, [this](bool visible) {
            if (!visible) panelHiddenAt_ = model_.scheduler().uptime();
        });
    }
}

}  // namespace sentora
