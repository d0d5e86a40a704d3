#include "shell/SentoraApp.h"

#include <spdlog/spdlog.h>
#include <time.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QIcon>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <optional>

#include "Log.h"
#include "ProcessTable.h"
#include "menubar/MenuTracking.h"
#include "prompts/PromptPanel.h"
#include "prompts/PromptQueue.h"
#include "prompts/PromptWindow.h"
#include "prompts/QuickPromptPanel.h"
#include "scheduling/BootClockScheduler.h"
#include "shell/AfterFrame.h"
#include "shell/AppCommands.h"
#include "shell/AppModel.h"
#include "shell/FirstFrameWarmup.h"
#include "shell/LiveServices.h"
#include "shell/QtAppActivity.h"
#include "shell/TrayEntry.h"
#include "shell/WindowRouter.h"

namespace sentora {
namespace {

// How long this process has run, on the boot-time clock its start is counted on.
std::optional<double> processAge() {
    const auto status = tolva::platform::ProcessTable::system().status(::getpid());
    if (!status.startTicks) return std::nullopt;
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const auto ticksPerSecond = static_cast<double>(tolva::platform::LinuxProcessTable::systemTicksPerSecond());
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
           static_cast<double>(*status.startTicks) / ticksPerSecond;
}

// The start-up time goes to the log: from the program's start to the main window's first frame.
// Taken on the render thread as the frame is swapped, not when the busy GUI thread hears of it.
void logFirstFrame(QQuickWindow* window) {
    if (!window) return;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            if (const auto age = processAge()) {
                tolva::platform::logger("app")->info("the main window's first frame, {:.0f} ms after the start",
                                                     *age * 1000);
            }
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

// Where the program notes that the main window drew its first frame, beside the GL stack's cache.
QString firstFrameMark() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/first-frame-drawn");
}

}  // namespace

SentoraApp::SentoraApp(FilterSetup filter, OutsidePeers peers)
    : scheduler_(std::make_unique<BootClockScheduler>()),
      activity_(std::make_unique<QtAppActivity>()),
      menuTracking_(std::make_unique<MenuTracking>()),
      services_(std::make_unique<LiveServices>(std::move(filter), *scheduler_, std::move(peers))) {
    model_ = std::make_unique<AppModel>(*services_, AppModel::Context{*scheduler_, *activity_, *menuTracking_});
    engine_ = std::make_unique<QQmlEngine>();
    // Started before the main window is made (see FirstFrameWarmup); only until the main window
    // has drawn once.
    drawnBefore_ = FirstFrameWarmup::drawnBefore(firstFrameMark());
    if (!drawnBefore_) {
        warmup_ = FirstFrameWarmup::start(*engine_, FirstFrameWarmup::mainWindowDrawings());
    }
    windows_ = std::make_unique<WindowRouter>(*engine_);
    commands_ = std::make_unique<AppCommands>(*model_, *windows_);
    // Queued: the menu item or button that asked is still inside its own event when the loop ends.
    QObject::connect(commands_.get(), &AppCommands::quitRequested, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    windows_->setInitialProperties(
        {{"model", QVariant::fromValue(model_.get())}, {"commands", QVariant::fromValue(commands_.get())}});
    promptWindow_ = std::make_unique<PromptWindow>(model_->prompts(), *scheduler_, model_->logos());
    auto panel = std::make_unique<QuickPromptPanel>(*engine_, *promptWindow_);
    // The control centre opens at the same corner: a prompt that comes while it is open goes beside it.
    panel->occupied = [this]() -> QRect {
        auto* centre = windows_->window("menubar");
        return centre && centre->isVisible() ? centre->frameGeometry() : QRect();
    };
    promptPanel_ = panel.get();
    model_->prompts().setPanel(std::move(panel));
}

SentoraApp::~SentoraApp() {
    // Windows bind to the model and the commands: they go first. The prompt panel's window is
    // the engine's, so the queue gives it up before the engine goes.
    tray_.reset();
    model_->prompts().setPanel(std::make_unique<NoPromptPanel>());
    promptPanel_ = nullptr;
    promptWindow_.reset();
    windows_.reset();
    warmup_.reset();
    engine_.reset();
    commands_.reset();
}

void SentoraApp::launch() {
    // The icon of every window, and the desktop entry the desktop matches the windows with.
    QGuiApplication::setWindowIcon(QIcon(":/qt/qml/Sentora/Resources/sentora.svg"));
    QGuiApplication::setDesktopFileName("sentora");
    // Updates wait while one of the application's menus is open.
    menuTracking_->install(*QCoreApplication::instance());
    // Handed its scene before the main window is built, the warm-up compiles on the second core
    // while the GUI thread builds, not beside the window's own render thread.
    if (warmup_) warmup_->draw();
    windows_->open("main");
    auto* main = windows_->window("main");
    logFirstFrame(main);
    if (main) {
        // By the window's first frame the warm-up has drawn; what is left of it goes then.
        afterNextFrame(*main, *main, [this] {
            warmup_.reset();
            FirstFrameWarmup::markDrawn(firstFrameMark());
        });
    } else {
        warmup_.reset();
    }
    // The first prompt then shows without waiting for its view to be built. Drawn after the
    // main window's first frame: on a software renderer each first frame compiles shaders, and
    // the main window is the one the user waits for.
    const auto programs = drawnBefore_ ? QuickPromptPanel::Programs::cached : QuickPromptPanel::Programs::fromSource;
    if (main) {
        QObject::connect(
            main, &QQuickWindow::frameSwapped, main, [this, programs] { promptPanel_->prepare(programs); },
            Qt::SingleShotConnection);
    } else {
        promptPanel_->prepare(programs);
    }
    if (TrayEntry::isAvailable()) {
        tray_ = std::make_unique<TrayEntry>(*model_, *commands_, *windows_);
        commands_->setTrayShown(true);
    } else {
        // Without a tray nothing would bring a closed window back: closing the last one quits.
        QGuiApplication::setQuitOnLastWindowClosed(true);
    }
}

QQuickWindow* SentoraApp::promptPanelWindow() const { return promptPanel_ ? promptPanel_->window() : nullptr; }

}  // namespace sentora
