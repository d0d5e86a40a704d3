/*
 * Builds the services that work on the real machine: its processes, D-Bus, the network, the user's
 * folders and the desktop. Each factory passes ownership of the finished service to its caller,
 * but many services are also given the address of background_, so this object has to outlive them.
 * The choice of filter comes from filter_, and server addresses and a replacement bus come from
 * peers_. Where a user folder is not available, the optional path stays empty and the service is
 * made all the same.
 */
#include "shell/LiveServices.h"

#include <spdlog/spdlog.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <charconv>
#include <filesystem>

#include "Command.h"
#include "Log.h"
#include "LoopbackListeners.h"
#include "PackageProvenance.h"
#include "ProcessTable.h"
#include "SocketTables.h"
#include "UserFolders.h"
#include "assistant/OllamaEngine.h"
#include "foundation/ThreadSerialQueue.h"
#include "globe/ServerGeoUpdater.h"
#include "guards/BluetoothVisibility.h"
#include "guards/CaptureWatch.h"
#include "guards/LinuxCaptureSensors.h"
#include "guards/QtClipboardWatch.h"
#include "http/CurlHTTPClient.h"
#include "intel/InstalledApps.h"
#include "intel/IntelCache.h"
#include "intel/ThreatIntelService.h"
#include "lan/LANScanWatch.h"
#include "link/AssumedActivator.h"
#include "link/BuildVersion.h"
#include "link/InstallLocation.h"
#include "link/LinkFilterConfigurationStore.h"
#include "link/SimulatedFilterActivator.h"
#include "link/SystemdFilterActivator.h"
#include "logos/LogoStore.h"
#include "logos/NetworkLogoFetcher.h"
#include "modelserver/Ollama.h"
#include "parental/ActivitySessions.h"
#include "parental/PageListService.h"
#include "parental/ShieldListService.h"
#include "places/WiFiProfileManager.h"
#include "prompts/PromptPanel.h"
#include "prompts/PromptQueue.h"
#include "rules/RuleStore.h"
#include "scheduling/BackgroundWork.h"
#include "shell/AppModel.h"
#include "system/AgentAppIcons.h"
#include "system/DesktopAppIcons.h"
#include "system/DesktopNotifications.h"
#include "system/DownloadFolder.h"
#include "system/NetworkManagerWiFi.h"
#include "system/SecretServiceBackend.h"
#include "updates/ServerAppUpdater.h"
#include "updates/UpdateClient.h"

namespace sentora {

// Prompts whose programs exit, or give up their connections, leave the queue.
std::unique_ptr<PromptQueue> LiveServices::makePromptQueue(Scheduler& scheduler) {
    return std::make_unique<PromptQueue>(scheduler, std::make_unique<NoPromptPanel>(),
                                         &tolva::platform::ProcessTable::system(),
                                         &tolva::platform::OpenSockets::system());
}

// The model server this user runs (on the port its host setting names), found installed where
// its install script, a package or the user put it.
std::unique_ptr<AIEngine> LiveServices::makeAIEngine() {
    // An unset variable and an empty one both read as an empty string here, and both are passed on
    // as no setting at all.
    const std::string hostSetting = qgetenv("OLLAMA_HOST").toStdString();
    const auto base =
        tolva::Ollama::serverURL(hostSetting.empty() ? std::nullopt : std::optional<std::string_view>(hostSetting));
    const std::string home = QDir::homePath().toStdString();
    // This callback and startServer hold their own copy of the home path, because they are called
    // after this function has returned.
    auto installed = [home] {
        // Existence is enough to count as installed, whereas starting the server below asks for a
        // file this user may execute. A copy without the execute permission is thus reported as
        // installed but not started. A path that cannot be examined counts as absent.
        return tolva::Ollama::findExecutable(home, [](const std::string& path) {
            std::error_code error;
            return std::filesystem::exists(path, error);
        });
    };
    // The server runs on after the application: on its own, reading nothing and writing nowhere.
    auto startServer = [home] {
        const auto program =
            tolva::Ollama::findProgram(home, [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; });
        // Nothing is logged in this case; only a program that was found and then failed to start
        // leaves a message.
        if (!program) return;
        QProcess server;
        server.setProgram(QString::fromStdString(*program));
        server.setArguments({QStringLiteral("serve")});
        server.setStandardInputFile(QProcess::nullDevice());
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        // A detached process does not belong to the QProcess object, so the server survives when
        // that local goes out of scope.
        if (!server.startDetached()) tolva::platform::logger("ai")->error("cannot start {}", *program);
    };
    return std::make_unique<OllamaEngine>(
        OllamaEngine::Configuration{.http = std::make_shared<tolva::CurlHTTPClient>(),
                                    .listeners = std::make_shared<tolva::platform::ProcLoopbackListeners>(),
                                    .base = base,
                                    .installed = std::move(installed),
                                    .startServer = std::move(startServer)},
        gui_);
}

std::unique_ptr<LogoStore> LiveServices::makeLogoStore() {
    // The icon sources are nested: AgentAppIcons takes over the DesktopAppIcons, and the store
    // takes over both along with the fetcher.
    return std::make_unique<LogoStore>(std::make_unique<NetworkLogoFetcher>(), LogoStore::standardCacheFolder(),
                                       std::make_unique<AgentAppIcons>(std::make_unique<DesktopAppIcons>()));
}

std::unique_ptr<ExtensionClient> LiveServices::makeExtensionClient() {
    return std::make_unique<LinkExtensionClient>(filter_.link, scheduler_, gui_);
}

namespace {

// A function and not a constant like the one below, since Qt knows the path only once the
// application object exists.
std::filesystem::path runningProgram() { return QCoreApplication::applicationFilePath().toStdString(); }

// Made during static initialisation, before main(), from a prefix set at build time.
// makeActivator() and runsInstalled() use this one value, so both judge by the same location.
const InstallLocation installed{SENTORA_INSTALL_PREFIX};

// Where the browsers look for the extension's native host, as the install puts it there.
std::vector<std::filesystem::path> browserHostManifests() {
    std::vector<std::filesystem::path> manifests;
    // The build passes the paths as one text separated by colons. Empty parts are dropped, so
    // "/a/x.json::/b/y.json" gives two paths and an empty text gives none.
    for (const auto& manifest : QString(SENTORA_BROWSER_HOST_MANIFESTS).split(':', Qt::SkipEmptyParts)) {
        manifests.emplace_back(manifest.toStdString());
    }
    return manifests;
}

}  // namespace

std::unique_ptr<SystemExtensionActivator> LiveServices::makeActivator() {
    const auto self = runningProgram();
    // Who starts the filter decides the activator. Where the application does, it needs both the
    // filter's program and its own path; where the caller does, there is nothing to configure.
    switch (filter_.starter) {
        case FilterSetup::Starter::application:
            return std::make_unique<SimulatedFilterActivator>(
                SimulatedFilterActivator::Configuration{.filterProgram = filter_.program, .application = self});
        case FilterSetup::Starter::caller: return std::make_unique<AssumedActivator>();
        // Leaves the switch for the return below it, so that the function has a result on every
        // way out.
        case FilterSetup::Starter::serviceManager: break;
    }
    return std::make_unique<SystemdFilterActivator>(
        SystemdFilterActivator::Configuration{.executable = self, .installed = installed},
        QDBusConnection::systemBus());
}

bool LiveServices::runsInstalled() const { return installed.contains(runningProgram()); }

std::unique_ptr<FilterConfigurationStore> LiveServices::makeFilterConfigurationStore() {
    // Uses the socket path and filter of the same filter_.link that the extension client is given,
    // so settings and messages go to one filter.
    return std::make_unique<LinkFilterConfigurationStore>(filter_.link.socketPath, filter_.link.filter, gui_);
}

std::unique_ptr<RuleStore> LiveServices::makeRuleStore(const Scheduler& clock) {
    auto rules =
        std::make_unique<RuleStore>(RuleStore::Opened::atDefaultLocation(), RuleStore::Machine::current(), clock);
    // Settings that hold large threat lists are encoded and stored off the GUI thread.
    rules->setSettingsWriter(std::make_shared<tolva::ThreadSerialQueue>(), gui_);
    return rules;
}

// The rules, connections, clipboard and scheduler are fetched from the model right here, so the
// model must already have them when this is called. The default QSettings finds its storage by the
// organisation and application names, which have to be set before that.
std::unique_ptr<IntelService> LiveServices::makeIntelService(AppModel& model) {
    return std::make_unique<ThreatIntelService>(
        ThreatIntelService::Peers{model.rules(), model.connections(), model.clipboard(), model.scheduler()},
        ThreatIntelService::Setup{.cacheFolder = IntelCache::standardFolder(),
                                  .http = std::make_shared<tolva::CurlHTTPClient>(),
                                  .endpoints = peers_.intel,
                                  .installedApps = std::make_shared<SystemInstalledApps>(),
                                  .secrets = std::make_unique<SecretServiceBackend>(),
                                  .defaults = std::make_unique<QSettings>(),
                                  .gui = gui_});
}

// Rules go in by address and the scheduler by its accessor, so both belong to the model and must
// exist before this service is made.
std::unique_ptr<ShieldService> LiveServices::makeShieldService(AppModel& model) {
    return std::make_unique<ShieldListService>(
        &model.rules(), model.scheduler(),
        ShieldListService::Setup{.cacheFolder = DownloadFolder::standardFolder("shields"),
                                 .http = std::make_shared<tolva::CurlHTTPClient>(),
                                 .addressOf = peers_.shieldLists,
                                 .background = &background_});
}

std::unique_ptr<BlockedPagesService> LiveServices::makeBlockedPagesService(AppModel& model) {
    // storeTag makes a new QSettings for each tag. Within one process such objects share their
    // values, so other holders of the same settings see the new tag without being told.
    return std::make_unique<PageListService>(
        model.scheduler(),
        PageListService::Setup{.server = peers_.productServer,
                               .http = std::make_shared<tolva::CurlHTTPClient>(),
                               .background = &background_,
                               .hostManifests = browserHostManifests(),
                               .storeTag = [](std::uint32_t tag) { QSettings().setValue("urlFilterListTag", tag); }});
}

// The do-not-disturb programs run without a shell; whatever they print is read and dropped.
std::unique_ptr<ActivityManager> LiveServices::makeActivityManager(AppModel& model) {
    auto runProgram = [](const std::filesystem::path& program) {
        // The path is the whole argument list, so one that contains spaces still names a single
        // program.
        auto ran = tolva::platform::runCommand({program.string()});
        // Two failures are told apart: a program that could not be run has an error and no status,
        // and one that ran may have ended with a status other than 0. Both are only logged, and
        // the caller learns of neither.
        if (!ran) {
            tolva::platform::logger("activity")
                ->warn("{} did not run: {}", program.filename().string(), ran.error().message());
        } else if (ran->status != 0) {
            tolva::platform::logger("activity")
                ->warn("{} ended with status {}", program.filename().string(), ran->status);
        }
    };
    return std::make_unique<ActivitySessions>(
        model.scheduler(), ActivitySessions::Setup{.rules = &model.rules(),
                                                   .defaults = std::make_shared<QSettings>(),
                                                   .focusFolder = ActivitySessions::standardFocusFolder(),
                                                   .runProgram = std::move(runProgram),
                                                   .background = &background_});
}

std::unique_ptr<LANScanWatch> LiveServices::makeLANScanWatch(RuleStore& rules, UserNotifications& notifications,
                                                             Scheduler& scheduler) {
    // The stores go in as plain pointers, so the watch does not own them and their owner has to
    // keep them alive.
    return std::make_unique<LANScanWatch>(LANScanWatch::System::live(),
                                          LANScanWatch::Services{&rules, &notifications, &background_}, scheduler);
}

std::unique_ptr<UserNotifications> LiveServices::makeUserNotifications() {
    return std::make_unique<DesktopNotifications>();
}

std::unique_ptr<ProfileManager> LiveServices::makeProfileManager(AppModel& model) {
    std::optional<std::filesystem::path> trustFile;
    // Without a data folder the path stays empty, and the manager is made with no trust file.
    if (auto support = tolva::platform::UserFolders::current().applicationSupport()) {
        trustFile = *support / "Sentora" / "wifi-trust.json";
    }
    // The callback below may be called after the model is gone. The QPointer turns null at that
    // point, and the answer becomes that no activity is running; a plain pointer would dangle.
    QPointer<AppModel> weak(&model);
    // A bus named in peers_ takes the place of the system bus for the Wi-Fi queries only; the
    // other factories ask for their buses directly.
    auto bus = peers_.networkManagerBus.value_or(QDBusConnection::systemBus());
    return std::make_unique<WiFiProfileManager>(
        WiFiProfileManager::Setup{.rules = model.rules(),
                                  .scheduler = model.scheduler(),
                                  .background = &background_,
                                  .wifi = std::make_shared<NetworkManagerWiFi>(std::move(bus)),
                                  .trustStoreFile = std::move(trustFile),
                                  .activityRunning = [weak] { return weak && weak->activity().isActive(); }});
}

GeoDatabaseFolders LiveServices::geoDatabaseFolders() {
    // Starts from the folders StandInServices gives and replaces only the updated one, so the
    // bundled folder stays the same. The new folder need not exist yet, as
    // GeoDatabaseChoice::newest() passes over one that is not a directory.
    auto folders = StandInServices::geoDatabaseFolders();
    // Newer downloaded databases live in the application's own data folder.
    if (auto support = tolva::platform::UserFolders::current().applicationSupport()) {
        folders.updated = *support / "Sentora";
    }
    return folders;
}

std::unique_ptr<BluetoothVisibility> LiveServices::makeBluetoothVisibility() {
    return std::make_unique<BluetoothVisibility>(QDBusConnection::systemBus());
}

// The clipboard's change signal where the windowing system gives one.
std::unique_ptr<ClipboardWatch> LiveServices::makeClipboardWatch() {
    // The clipboard can be had only once the QGuiApplication exists. Whether changes are signalled
    // is asked once, here, and holds for the life of the watch.
    return std::make_unique<QtClipboardWatch>(QGuiApplication::clipboard(), scheduler_,
                                              QtClipboardWatch::platformSignalsChanges());
}

// Cameras through the video devices, microphones through the sound server; sessions kept in
// the user's data folder; Flatpak apps' permissions in the desktop portal's store.
std::unique_ptr<CaptureWatch> LiveServices::makeCaptureWatch(ConnectionStore& connections, Scheduler& scheduler) {
    // Read once and given to the sensors as well as the watch, so that both mean the same process
    // by their own.
    const auto ownPID = static_cast<std::int32_t>(::getpid());
    // The uptime callback holds the scheduler by reference, so the scheduler has to outlive the
    // sensors. No frontmost callback is given.
    auto sensors = std::make_unique<LinuxCaptureSensors>(
        LinuxCaptureSensors::Setup{.ownPID = ownPID,
                                   .uptime = [&scheduler] { return scheduler.uptime(); },
                                   .frontmost = {},
                                   .background = &background_});
    // Stays empty when there is no data folder, and the watch then gets no history file.
    std::optional<std::filesystem::path> history;
    if (const auto data = tolva::platform::UserFolders::current().applicationSupport()) {
        history = *data / "Sentora" / "capture-sessions.json";
    }
    return std::make_unique<CaptureWatch>(
        scheduler, &connections,
        CaptureWatch::Setup{.sensors = std::move(sensors),
                            .processes = std::make_unique<LinuxCaptureProcesses>(
                                std::make_shared<tolva::platform::PackageProvenance>()),
                            .permissions = std::make_unique<PortalCapturePermissions>(QDBusConnection::sessionBus()),
                            .historyFile = history,
                            .ownPID = ownPID});
}

// The version this build compiled in, 0.0.0 when it does not read, and its build number.
std::unique_ptr<AppUpdater> LiveServices::makeAppUpdater() {
    const auto buildText = tolva::BuildVersion::buildNumber;
    std::int64_t build = 0;
    const auto [end, error] = std::from_chars(buildText.data(), buildText.data() + buildText.size(), build);
    // The whole text has to be a number: "412" gives 412, but "412a" stops before its end and
    // gives 0, as do an empty text and one too large for 64 bits. Without the check of the end,
    // "412a" would pass as 412.
    if (error != std::errc() || end != buildText.data() + buildText.size()) build = 0;
    // Qt returns an empty text when it cannot tell the folder. That is turned into no folder
    // below, since an empty path would otherwise look like a real setting.
    const auto downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return std::make_unique<ServerAppUpdater>(
        scheduler_,
        ServerAppUpdater::Setup{
            .server = peers_.productServer,
            .http = std::make_shared<tolva::CurlHTTPClient>(),
            .background = &background_,
            .defaults = std::make_unique<QSettings>(),
            .version =
                tolva::AppVersion::parse(tolva::BuildVersion::shortVersion).value_or(*tolva::AppVersion::parse("0")),
            .build = build,
            .temporaryFolder =
                DownloadFolder::standardFolder("updates").value_or(std::filesystem::temp_directory_path()),
            .downloadsFolder =
                downloads.isEmpty() ? std::nullopt : std::optional<std::filesystem::path>(downloads.toStdString()),
            .open = [](const std::filesystem::path& package) {
                // fromLocalFile() escapes characters such as # and %, which would cut or change
                // the path if it were read as a URL. The desktop then opens the package with the
                // program it has for such files.
                QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(package.string())));
            }});
}

std::unique_ptr<GeoUpdater> LiveServices::makeGeoUpdater(tolva::MMDBGeoResolver& resolver) {
    // The support folder is the updated folder of geoDatabaseFolders(), so downloads and the
    // search for the newest copy share one place. The resolver is passed by reference and stays
    // the caller's.
    return std::make_unique<ServerGeoUpdater>(
        resolver, scheduler_,
        ServerGeoUpdater::Setup{.server = peers_.productServer,
                                .http = std::make_shared<tolva::CurlHTTPClient>(),
                                .userAgent = tolva::UpdateClient::userAgent(tolva::BuildVersion::shortVersion),
                                .background = &background_,
                                .supportFolder = geoDatabaseFolders().updated,
                                .defaults = std::make_unique<QSettings>()});
}

}  // namespace sentora
