/*
 * Builds services for the model, hands their ownership to the caller and leaves plain pointers
 * behind for the test. Two helpers do the shared part: remember copies the address into a slot,
 * then keep adds the service's name to made. So made holds the order of creation, while journal
 * holds the order of the calls that follow. The factories read their knobs as they run, and the
 * fakes write into the journal of this object, which therefore has to outlive them.
 */
#include "support/FakeServices.h"

#include "database/TolvaDatabase.h"
#include "lan/LANScanWatch.h"
#include "logos/LogoStore.h"
#include "places/ClipboardWatch.h"
#include "prompts/PromptQueue.h"
#include "rules/RuleStore.h"
#include "shell/AppModel.h"
#include "support/Fakes.h"

namespace sentora {
namespace {

// A service whose only operation is starting, which it notes as "<name>.start".
template <class Interface>
struct StartingFake final : Interface {
    // Keeps a reference to the journal but its own copy of the name, so only the journal has to
    // outlive the service.
    StartingFake(Journal& into, std::string serviceName) : journal(into), name(std::move(serviceName)) {}
    void start() override { journal.push_back(name + ".start"); }
    Journal& journal;
    std::string name;
};

}  // namespace

FakeServices::FakeServices() = default;
FakeServices::~FakeServices() = default;

// Notes the name once the service exists, because the argument is built before the body runs.
// Returning the by-value parameter moves it, which lets a unique_ptr pass through.
template <class T>
T FakeServices::keep(const char* name, T service) {
    made.push_back(name);
    return service;
}

// Takes the address before ownership moves on. The slot does not own the service and is not
// cleared when the service is destroyed; making the service a second time overwrites it.
template <class Fake>
std::unique_ptr<Fake> FakeServices::remember(Fake*& slot, std::unique_ptr<Fake> service) {
    slot = service.get();
    return service;
}

std::unique_ptr<ClipboardWatch> FakeServices::makeClipboardWatch() {
    // No slot is filled, so a test sees this service through the journal alone, as
    // "clipboard.start".
    return keep("clipboard", std::make_unique<StartingFake<ClipboardWatch>>(journal, "clipboard"));
}

std::unique_ptr<PromptQueue> FakeServices::makePromptQueue(Scheduler& scheduler) {
    // The queue comes from the base class, so the slot has the interface's type and the queue's
    // work is not journalled here.
    return keep("prompts", remember(prompts, StandInServices::makePromptQueue(scheduler)));
}

std::unique_ptr<AIEngine> FakeServices::makeAIEngine() {
    // The slot is filled by hand, since translated has to be set on the concrete type before the
    // fake is given away.
    auto fake = std::make_unique<FakeAIEngine>(journal);
    fake->translated = translated;
    ai = fake.get();
    return keep("ai", std::move(fake));
}

std::unique_ptr<AppUpdater> FakeServices::makeAppUpdater() {
    return keep("appUpdater", remember(updater, std::make_unique<FakeAppUpdater>(journal)));
}

std::unique_ptr<LogoStore> FakeServices::makeLogoStore() { return keep("logos", StandInServices::makeLogoStore()); }

std::unique_ptr<ExtensionClient> FakeServices::makeExtensionClient() {
    // A link from makeLink is noted in made, but the link slot is not filled, so such tests need
    // their own way to reach it.
    if (makeLink) return keep("extensionClient", makeLink());
    return keep("extensionClient", remember(link, std::make_unique<FakeExtensionClient>(journal)));
}

std::unique_ptr<SystemExtensionActivator> FakeServices::makeActivator() {
    return keep("activator", remember(activator, std::make_unique<FakeActivator>(journal)));
}

std::unique_ptr<FilterConfigurationStore> FakeServices::makeFilterConfigurationStore() {
    return keep("filterPreferences",
                remember(filterConfiguration, std::make_unique<FakeFilterConfigurationStore>(journal)));
}

std::unique_ptr<RuleStore> FakeServices::makeRuleStore(const Scheduler& clock) {
    // This is the real store and not a fake. The knobs database and loadError together describe
    // how opening it went, so a test can present a failed load without touching a file.
    return keep("rules", remember(rules, std::make_unique<RuleStore>(RuleStore::Opened{database, loadError},
                                                                     RuleStore::Machine{}, clock)));
}

GeoDatabaseFolders FakeServices::geoDatabaseFolders() {
    // Folders are returned here instead of a service, yet the name still takes its place in the
    // order of creation.
    made.push_back("geoResolver");
    return folders;
}

std::unique_ptr<ConnectionStore> FakeServices::makeConnectionStore(const tolva::GeoResolver& geo, Scheduler& scheduler,
                                                                   MenuTracking& menuTracking) {
    return keep("connections",
                remember(connections, std::make_unique<FakeConnectionStore>(journal, geo, scheduler, menuTracking)));
}

std::unique_ptr<CaptureWatch> FakeServices::makeCaptureWatch(ConnectionStore&, Scheduler& scheduler) {
    return keep("capture", remember(capture, std::make_unique<FakeCaptureWatch>(journal, scheduler)));
}

std::unique_ptr<HabitMemory> FakeServices::makeHabitMemory(std::shared_ptr<tolva::TolvaDatabase>, Scheduler&) {
    // The database and the scheduler are ignored: what this fake knows of preferences comes from
    // the knob, which must be set before this call.
    auto fake = std::make_unique<FakeHabitMemory>(journal);
    fake->preferences = preferences;
    memory = fake.get();
    return keep("habitMemory", std::move(fake));
}

std::unique_ptr<Autopilot> FakeServices::makeAutopilot(RuleStore& ruleStore, ConnectionStore& connectionStore,
                                                       HabitMemory* habits, Scheduler& scheduler) {
    // Unlike the two stores, habits is a pointer and is passed on as it came, null included.
    return keep("autopilot", remember(autopilot, std::make_unique<FakeAutopilot>(
                                                     journal, Autopilot::Services{&ruleStore, &connectionStore, habits},
                                                     scheduler)));
}

std::unique_ptr<AgentWatch> FakeServices::makeAgentWatch(RuleStore& ruleStore, AIEngine& engine, Scheduler& scheduler) {
    return keep("agentWatch", remember(agentWatch, std::make_unique<FakeAgentWatch>(
                                                       journal, AgentWatch::Services{&ruleStore, &engine}, scheduler)));
}

std::unique_ptr<IntelService> FakeServices::makeIntelService(AppModel& model) {
    // As with makeLink, the intel slot is not filled when the test supplies its own service.
    if (makeIntel) return keep("intel", makeIntel(model));
    return keep("intel", remember(intel, std::make_unique<FakeIntelService>(journal, model.rules())));
}

std::unique_ptr<ShieldService> FakeServices::makeShieldService(AppModel& model) {
    return keep("shields", remember(shields, std::make_unique<FakeShieldService>(journal, &model.rules())));
}

std::unique_ptr<BlockedPagesService> FakeServices::makeBlockedPagesService(AppModel&) {
    // The flag is read now, so changing it later does not affect a service already made.
    return keep("blockedPages", std::make_unique<FakeBlockedPages>(journal, blockedPagesExist));
}

std::unique_ptr<ProfileManager> FakeServices::makeProfileManager(AppModel&) {
    return keep("profiles", remember(profiles, std::make_unique<FakeProfileManager>(journal)));
}

// The real watch over a network it never sees: each look at the tables is journalled.
std::unique_ptr<LANScanWatch> FakeServices::makeLANScanWatch(RuleStore& store, UserNotifications& notifications,
                                                             Scheduler& scheduler) {
    // Empty tables and absent names keep the watch off the real network. The first lambda captures
    // this object, which must therefore outlive the watch.
    LANScanWatch::System journalled{.readTables =
                                        [this] {
                                            journal.push_back("lan.scan");
                                            return LANScanWatch::Tables{};
                                        },
                                    .reverseName = [](const std::string&) { return std::optional<std::string>(); }};
    return keep("lanScan", std::make_unique<LANScanWatch>(
                               std::move(journalled), LANScanWatch::Services{&store, &notifications, &immediateWork()},
                               scheduler));
}

std::unique_ptr<ActivityManager> FakeServices::makeActivityManager(AppModel&) {
    return keep("activity", std::make_unique<FakeActivityManager>(journal));
}

std::unique_ptr<GeoUpdater> FakeServices::makeGeoUpdater(tolva::MMDBGeoResolver& resolver) {
    return keep("geoUpdater", remember(geoUpdater, std::make_unique<FakeGeoUpdater>(journal, &resolver)));
}

}  // namespace sentora
