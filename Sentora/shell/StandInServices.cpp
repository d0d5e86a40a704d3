/*
 * Makes the services for an application model that runs without a live filter, database of rules
 * or network. Some factories return an idle or still class outright; others build the ordinary
 * class, such as the rule store or the autopilot, and keep it quiet by what they hand it: default
 * setups, a null source, a bus connection that was not opened. Each call makes a new object and
 * gives it to the caller. Peers passed by reference or raw pointer stay the caller's, so the rule
 * and connection stores have to exist before the services built over them.
 */
#include "shell/StandInServices.h"

#include "ResourceLocator.h"
#include "assistant/StillAIEngine.h"
#include "assistant/StoredHabitMemory.h"
#include "autopilot/AgentWatch.h"
#include "autopilot/Autopilot.h"
#include "commands/AssistantCommandCenter.h"
#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "geo/MMDBGeoResolver.h"
#include "globe/IdleGeoUpdater.h"
#include "guards/BluetoothVisibility.h"
#include "guards/CaptureWatch.h"
#include "hosts/Categorizer.h"
#include "intel/ThreatIntelService.h"
#include "lan/LANScanWatch.h"
#include "link/AssumedActivator.h"
#include "link/StillExtensionClient.h"
#include "link/StillFilterConfigurationStore.h"
#include "logos/LogoStore.h"
#include "parental/IdleActivityManager.h"
#include "parental/IdleBlockedPagesService.h"
#include "parental/IdleShieldService.h"
#include "places/IdleClipboardWatch.h"
#include "places/IdleProfileManager.h"
#include "prompts/PromptPanel.h"
#include "prompts/PromptQueue.h"
#include "rules/RuleStore.h"
#include "scheduling/GuiQueue.h"
#include "settings/IdleAppUpdater.h"
#include "settings/QueuedHelpIndex.h"
#include "shell/AppModel.h"
#include "system/AgentAppIcons.h"
#include "system/DesktopAppIcons.h"
#include "system/UserNotifications.h"

namespace sentora {

std::unique_ptr<ClipboardWatch> StandInServices::makeClipboardWatch() { return std::make_unique<IdleClipboardWatch>(); }

// The queue owns the panel it is given, so the NoPromptPanel lives and dies with it.
std::unique_ptr<PromptQueue> StandInServices::makePromptQueue(Scheduler& scheduler) {
    return std::make_unique<PromptQueue>(scheduler, std::make_unique<NoPromptPanel>());
}

std::unique_ptr<AIEngine> StandInServices::makeAIEngine() { return std::make_unique<StillAIEngine>(); }

std::unique_ptr<AppUpdater> StandInServices::makeAppUpdater() { return std::make_unique<IdleAppUpdater>(); }

// Logos and icons only from what is at hand: nothing downloaded, nothing kept on disk.
std::unique_ptr<LogoStore> StandInServices::makeLogoStore() {
    // The icon sources form a chain with one owner each: the store owns AgentAppIcons, which in
    // turn owns the DesktopAppIcons it was built around.
    return std::make_unique<LogoStore>(nullptr, std::nullopt,
                                       std::make_unique<AgentAppIcons>(std::make_unique<DesktopAppIcons>()));
}

std::unique_ptr<ExtensionClient> StandInServices::makeExtensionClient() {
    // The link state is chosen once, at construction: a connected link is reported although no
    // filter is contacted to find out.
    return std::make_unique<StillExtensionClient>(LinkState::connectedWith(true));
}

std::unique_ptr<SystemExtensionActivator> StandInServices::makeActivator() {
    return std::make_unique<AssumedActivator>();
}

std::unique_ptr<FilterConfigurationStore> StandInServices::makeFilterConfigurationStore() {
    return std::make_unique<StillFilterConfigurationStore>();
}

// The scheduler arrives const because the store needs it as a clock. Both value arguments are
// freshly made here, so two stores from this factory share no opened data.
std::unique_ptr<RuleStore> StandInServices::makeRuleStore(const Scheduler& clock) {
    // No database, on purpose: the store holds defaults and sends the filter nothing.
    return std::make_unique<RuleStore>(RuleStore::Opened{}, RuleStore::Machine{}, clock);
}

GeoDatabaseFolders StandInServices::geoDatabaseFolders() {
    // A missing resource directory is not an error here: the bundled folder falls back to the
    // default given, and the caller still gets a usable structure. The absent `updated` folder
    // says that there is no downloaded database to prefer.
    return {.bundled = tolva::platform::ResourceLocator::forModule("Sentora").directory().value_or(""),
            .updated = std::nullopt};
}

std::unique_ptr<ConnectionStore> StandInServices::makeConnectionStore(const tolva::GeoResolver& geo,
                                                                      Scheduler& scheduler,
                                                                      MenuTracking& menuTracking) {
    // The categorizer is the shared one, while the resolver is new and owned by the store. The GUI
    // queue is held by shared pointer, so it lives as long as its last holder.
    return std::make_unique<ConnectionStore>(
        ConnectionStore::Context{geo, tolva::Categorizer::shared(), scheduler, menuTracking},
        std::make_unique<ThreadedReverseResolver>(std::make_shared<QtGuiQueue>()));
}

// Sees nothing and stores nothing.
std::unique_ptr<CaptureWatch> StandInServices::makeCaptureWatch(ConnectionStore& connections, Scheduler& scheduler) {
    // The default Setup is what keeps the watch blind. Filling in any of its members here would
    // change that for everything that draws with these services.
    return std::make_unique<CaptureWatch>(scheduler, &connections, CaptureWatch::Setup{});
}

std::unique_ptr<BluetoothVisibility> StandInServices::makeBluetoothVisibility() {
    // This QDBusConnection constructor opens nothing: it attaches to a connection made earlier
    // under that name. As long as none is registered as "no bus", the handle is disconnected, and
    // the desktop's real Bluetooth state cannot leak into a picture.
    return std::make_unique<BluetoothVisibility>(QDBusConnection(QStringLiteral("no bus")));
}

std::unique_ptr<HabitMemory> StandInServices::makeHabitMemory(std::shared_ptr<tolva::TolvaDatabase> database,
                                                              Scheduler& scheduler) {
    // The database is handed on just as it comes, null included, so the caller decides whether
    // there is one. This function keeps no share of it.
    return std::make_unique<StoredHabitMemory>(MemoryCollections::standard(std::move(database)), scheduler,
                                               std::make_shared<QtGuiQueue>());
}

std::unique_ptr<Autopilot> StandInServices::makeAutopilot(RuleStore& rules, ConnectionStore& connections,
                                                          HabitMemory* memory, Scheduler& scheduler) {
    // Rules and connections are references and must exist, whereas the memory is a pointer because
    // it may be absent. It is passed on without a check.
    return std::make_unique<Autopilot>(Autopilot::Services{&rules, &connections, memory}, scheduler);
}

std::unique_ptr<AgentWatch> StandInServices::makeAgentWatch(RuleStore& rules, AIEngine& ai, Scheduler& scheduler) {
    // The watch receives the addresses of the rules and the engine, so both are made before it and
    // must stay alive while it uses them.
    return std::make_unique<AgentWatch>(AgentWatch::Services{&rules, &ai}, scheduler);
}

std::unique_ptr<CommandCenter> StandInServices::makeCommandCenter(AppModel& model) {
    // Rules, connections, the engine, the firewall and the scheduler are read from the model right
    // now and must be ready. Activity, blocked pages and shields are wrapped in functions that ask
    // the model at the time of use, so making the centre does not call for them yet.
    return std::make_unique<AssistantCommandCenter>(AssistantCommandCenter::Services{
        .rules = model.rules(),
        .connections = model.connections(),
        .ai = &model.ai(),
        .firewall = model.firewall(),
        .scheduler = model.scheduler(),
        .activity = [&model]() -> ActivityManager& { return model.activity(); },
        .blockedPages = [&model]() -> BlockedPagesService& { return model.blockedPages(); },
        .shields = [&model]() -> ShieldService& { return model.shields(); },
        // The model owns the command centre: it is there for as long as the centre is.
        .addPreference = [&model](tolva::Preference preference) { model.addPreference(std::move(preference)); },
    });
}

// No cache, no downloads and no keyring: the switches are kept, and nothing else happens.
std::unique_ptr<IntelService> StandInServices::makeIntelService(AppModel& model) {
    // Only `gui` is named, so the rest of Setup keeps its defaults, and those are what leave out
    // the cache, the downloads and the keyring. The four peers are taken from the model at once
    // and must exist by now.
    return std::make_unique<ThreatIntelService>(
        ThreatIntelService::Peers{model.rules(), model.connections(), model.clipboard(), model.scheduler()},
        ThreatIntelService::Setup{.gui = std::make_shared<QtGuiQueue>()});
}

std::unique_ptr<ShieldService> StandInServices::makeShieldService(AppModel& model) {
    // Takes the address of the model's own rule store, which therefore has to be made first.
    return std::make_unique<IdleShieldService>(&model.rules());
}

// The model is unnamed because the idle service asks nothing of it; the parameter stays to match
// the AppServices signature.
std::unique_ptr<BlockedPagesService> StandInServices::makeBlockedPagesService(AppModel&) {
    return std::make_unique<IdleBlockedPagesService>();
}

std::unique_ptr<ProfileManager> StandInServices::makeProfileManager(AppModel&) {
    return std::make_unique<IdleProfileManager>();
}

// A watch that sees no network: its tables are never read.
std::unique_ptr<LANScanWatch> StandInServices::makeLANScanWatch(RuleStore& rules, UserNotifications& notifications,
                                                                Scheduler& scheduler) {
    // Both functions answer with nothing, so even a scan that did ask would get empty tables and
    // no host name.
    LANScanWatch::System none{.readTables = [] { return LANScanWatch::Tables{}; },
                              .reverseName = [](const std::string&) { return std::optional<std::string>(); }};
    // The worker is a member of this object and is passed by address, so this object must stay
    // alive for as long as the watch may use it.
    return std::make_unique<LANScanWatch>(std::move(none),
                                          LANScanWatch::Services{&rules, &notifications, &immediateWork()}, scheduler);
}

std::unique_ptr<ActivityManager> StandInServices::makeActivityManager(AppModel&) {
    return std::make_unique<IdleActivityManager>();
}

std::unique_ptr<GeoUpdater> StandInServices::makeGeoUpdater(tolva::MMDBGeoResolver& resolver) {
    // The updater gets the resolver's address and does not own it.
    return std::make_unique<IdleGeoUpdater>(&resolver);
}

std::unique_ptr<UserNotifications> StandInServices::makeUserNotifications() {
    return std::make_unique<SilentNotifications>();
}

std::unique_ptr<HelpIndex> StandInServices::makeHelpIndex() {
    return std::make_unique<QueuedHelpIndex>(std::make_shared<QtGuiQueue>());
}

}  // namespace sentora
