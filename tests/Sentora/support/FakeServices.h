#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assistant/AIEngine.h"
#include "assistant/HabitMemory.h"
#include "autopilot/AgentWatch.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "flow/FlowEvent.h"
#include "globe/GeoUpdater.h"
#include "hosts/Categorizer.h"
#include "link/ExtensionClient.h"
#include "link/FilterConfigurationStore.h"
#include "link/SystemExtensionActivator.h"
#include "logos/LogoStore.h"
#include "parental/ActivityManager.h"
#include "parental/BlockedPagesService.h"
#include "parental/ShieldService.h"
#include "places/CaptureWatch.h"
#include "places/ClipboardWatch.h"
#include "places/LANScanWatch.h"
#include "places/ProfileManager.h"
#include "prompts/PromptQueue.h"
#include "rules/RuleStore.h"
#include "settings/AppUpdater.h"
#include "settings/HelpIndex.h"
#include "shell/AppModel.h"
#include "shell/StandInServices.h"
#include "shields/ShieldSet.h"
#include "support/FakeReverseResolver.h"
#include "system/UserNotifications.h"
#include "threats/IntelService.h"
#include "threats/ThreatSwitches.h"

namespace sentora {

// What the fakes were asked to do, in order: "intel.start", "link.connect", ...
using Journal = std::vector<std::string>;

struct FakeExtensionClient final : ExtensionClient {
    explicit FakeExtensionClient(Journal& into) : journal(into) {}
    LinkState state() const override { return current; }
    void connect() override { journal.push_back("link.connect"); }
    void sendRules(std::span<const tolva::Rule> rules) override {
        journal.push_back("link.rules " + std::to_string(rules.size()));
    }
    void sendSettings(const tolva::FilterSettings&) override { journal.push_back("link.settings"); }
    void sendShields(std::vector<std::uint8_t>) override { journal.push_back("link.shields"); }

    Journal& journal;
    LinkState current;
};

// The content filter's configuration in memory. A failure set here answers every later load or
// save with it (`enableFailure`: only the saves that turn the filter on).
struct FakeFilterConfigurationStore final : FilterConfigurationStore {
    explicit FakeFilterConfigurationStore(Journal& into) : journal(into) {}
    void load(Loaded done) override {
        journal.push_back("filter.load");
        if (loadFailure) return done(std::unexpected(*loadFailure));
        done(configuration);
    }
    void save(tolva::ContentFilterConfiguration next, Saved done) override {
        journal.push_back(std::string("filter.save ") + (next.isEnabled ? "on" : "off"));
        if (saveFailure) return done(std::unexpected(*saveFailure));
        if (enableFailure && next.isEnabled) return done(std::unexpected(*enableFailure));
        configuration = std::move(next);
        done({});
    }

    Journal& journal;
    tolva::ContentFilterConfiguration configuration = tolva::ContentFilterConfiguration::installed();
    std::optional<std::string> loadFailure;
    std::optional<std::string> saveFailure;
    std::optional<std::string> enableFailure;
};

struct FakeActivator final : SystemExtensionActivator {
    explicit FakeActivator(Journal& into) : journal(into) {}
    void activate() override { journal.push_back("activator.activate"); }
    void refreshStatus() override { journal.push_back("activator.refresh"); }
    Journal& journal;
};

// The real store, journalling what the model asks of it.
struct FakeConnectionStore final : ConnectionStore {
    FakeConnectionStore(Journal& into, const tolva::GeoResolver& geo, Scheduler& scheduler, MenuTracking& menuTracking)
        : ConnectionStore({geo, tolva::Categorizer::shared(), scheduler, menuTracking},
                          std::make_unique<FakeReverseResolver>(lookups)),
          journal(into) {}
    void ingest(std::span<const tolva::FlowEvent> events) override {
        journal.push_back("connections.ingest " + std::to_string(events.size()));
        ConnectionStore::ingest(events);
    }
    void tickSecond(tolva::Date now) override {
        ticks.push_back(now);
        ConnectionStore::tickSecond(now);
    }
    void flushPendingRates() override {
        journal.push_back("connections.flushRates");
        ConnectionStore::flushPendingRates();
    }
    void refreshGeo() override {
        journal.push_back("connections.refreshGeo");
        ConnectionStore::refreshGeo();
    }
    void relocate() override {
        journal.push_back("connections.relocate");
        ConnectionStore::relocate();
    }

    Journal& journal;
    std::vector<tolva::Date> ticks;
    std::vector<FakeReverseResolver::Pending> lookups;
};

struct FakeAIEngine final : AIEngine {
    explicit FakeAIEngine(Journal& into) : journal(into) {}
    bool isTranslated() const override { return translated; }
    void refreshStatus() override { journal.push_back("ai.refresh"); }
    bool isReady() const override { return ready; }
    void pullModel() override { journal.push_back("ai.pull"); }
    void setReady(bool value) {
        ready = value;
        if (onReadyChanged) onReadyChanged();
    }
    Journal& journal;
    bool translated = false;
    bool ready = false;
};

struct FakeHabitMemory final : HabitMemory {
    explicit FakeHabitMemory(Journal& into) : journal(into) {}
    void open(bool allowDownloads, std::function<void()> done) override {
        journal.push_back(allowDownloads ? "memory.open downloads" : "memory.open");
        done();
    }
    void allPreferences(std::function<void(std::vector<tolva::Preference>)> done) override { done(preferences); }
    void indexHost(std::string host, std::optional<std::string> owner, std::string category) override {
        journal.push_back("memory.index " + host + " " + owner.value_or("-") + " " + category);
    }
    void rememberPreference(tolva::Preference preference) override {
        journal.push_back("memory.remember " + preference.text);
    }
    void forgetPreference(tolva::UUID id) override { journal.push_back("memory.forget " + id.uuidString()); }
    Journal& journal;
    std::vector<tolva::Preference> preferences;
};

struct FakeAutopilot final : Autopilot {
    FakeAutopilot(Journal& into, HabitMemory* memoryGiven) : journal(into), habits(memoryGiven) {}
    HabitMemory* memory() const override { return habits; }
    void refreshMemoryStats(std::function<void()> done) override {
        journal.push_back("autopilot.stats");
        done();
    }
    void setCurrentNetwork(std::function<tolva::NetworkContext()> provider) override { network = std::move(provider); }
    // A verdict that lets each connection through once, so that a simulated filter's flows go on.
    static Verdict allowOnce() {
        return {.answer = tolva::PromptAnswer{.action = tolva::Action::allow,
                                              .lifetime = tolva::Lifetime::once(),
                                              .scope = tolva::RemoteMatcher::any()},
                .decision = {}};
    }
    // Decides at once with `verdict` when it is set; otherwise keeps the callback in `waiting`.
    void decide(const tolva::FlowEvent& flow, std::function<void(Verdict)> done) override {
        journal.push_back("autopilot.decide " + flow.remoteIP);
        if (verdict) return done(*verdict);
        waiting.push_back(std::move(done));
    }
    void learn(const tolva::FlowEvent& flow, bool blocked, tolva::DecisionRecord::Source) override {
        journal.push_back(std::string(blocked ? "autopilot.learn blocked " : "autopilot.learn allowed ") +
                          flow.remoteIP);
    }
    Journal& journal;
    HabitMemory* habits;
    std::function<tolva::NetworkContext()> network;
    std::optional<Verdict> verdict;
    std::vector<std::function<void(Verdict)>> waiting;
};

struct FakeAgentWatch final : AgentWatch {
    explicit FakeAgentWatch(Journal& into) : journal(into) {}
    void observe(std::span<const tolva::FlowEvent> events) override {
        journal.push_back("agents.observe " + std::to_string(events.size()));
    }
    Journal& journal;
};

struct FakeAppUpdater final : AppUpdater {
    explicit FakeAppUpdater(Journal& into) : journal(into) {}
    tolva::UpdateCheck::Mode mode() const override { return updateMode; }
    std::optional<tolva::Date> lastCheck() const override { return last; }
    bool isChecking() const override { return checking; }
    void check(std::function<void()> done) override {
        journal.push_back("updates.check");
        done();
    }
    void setChecking(bool value) {
        checking = value;
        if (onCheckingChanged) onCheckingChanged();
    }
    UpdateStatus status() const override { return current; }
    // Starts the download as the real one does: the status turns to downloading at once.
    void download(const tolva::AppRelease& release) override {
        journal.push_back("updates.download " + release.version.description());
        setStatus({UpdateStatus::State::downloading});
    }
    void setStatus(UpdateStatus status) {
        current = std::move(status);
        if (onStatusChanged) onStatusChanged();
    }
    Journal& journal;
    bool checking = false;
    UpdateStatus current;
    tolva::UpdateCheck::Mode updateMode = tolva::UpdateCheck::Mode::automatic;
    std::optional<tolva::Date> last;
};

struct FakeGeoUpdater final : GeoUpdater {
    explicit FakeGeoUpdater(Journal& into) : journal(into) {}
    std::optional<tolva::Date> lastCheck() const override { return last; }
    void check(std::function<void()> done) override {
        journal.push_back("geo.check");
        done();
    }
    Journal& journal;
    std::optional<tolva::Date> last;
};

// A service whose only operation is starting, which it notes as "<name>.start".
template <class Interface>
struct StartingFake final : Interface {
    StartingFake(Journal& into, std::string serviceName) : journal(into), name(std::move(serviceName)) {}
    void start() override { journal.push_back(name + ".start"); }
    Journal& journal;
    std::string name;
};

// Judges destinations by address: the listed ones are malicious or unusual. The threat switches
// work on the rule store as the real service's do; the feeds are a status the test sets, and a
// refresh or scan is journalled and finished at once.
struct FakeIntelService final : IntelService {
    FakeIntelService(Journal& into, RuleStore& rules) : journal(into), switches(rules) {}
    void start() override { journal.push_back("intel.start"); }
    tolva::ThreatAssessment assess(const std::optional<std::string>&, const std::string& ip) override {
        return {.verdict = malicious.contains(ip) ? tolva::ThreatAssessment::Verdict::malicious
                                                  : tolva::ThreatAssessment::Verdict::unknown};
    }
    tolva::RiskReport hostStats(const HostSummary& summary) override {
        return {.level = unusual.contains(summary.ip) ? tolva::RiskReport::Level::high : tolva::RiskReport::Level::low};
    }
    bool threatDataEnabled() const override { return switches.threatDataEnabled(); }
    void setThreatDataEnabled(bool on) override {
        switches.setThreatDataEnabled(on, index);
        if (on) refresh([this] { scanApps({}); });
    }
    void setAutoBlockThreats(bool on) override { switches.setAutoBlockThreats(on, index); }
    Status status() const override { return current; }
    void refresh(Done done) override {
        journal.push_back("intel.refresh");
        if (done) done();
    }
    void scanApps(Done done) override {
        journal.push_back("intel.scanApps");
        if (done) done();
    }
    void setStatus(Status status) {
        current = std::move(status);
        if (onStatusChanged) onStatusChanged();
    }
    Journal& journal;
    std::set<std::string> malicious;
    std::set<std::string> unusual;
    ThreatSwitches switches;
    tolva::ThreatIndex index;
    Status current;
};

struct FakeShieldService final : ShieldService {
    explicit FakeShieldService(Journal& into) : journal(into) {}
    void start() override { journal.push_back("shields.start"); }
    // The lists in force (none until a test loads some), in the form the filter reads.
    std::vector<std::uint8_t> currentShieldFile() const override {
        return lists ? lists->encode() : tolva::ShieldSet().encode();
    }
    const tolva::ShieldSet* current() const override { return lists ? &*lists : nullptr; }
    void load(tolva::ShieldSet set) {
        lists = std::move(set);
        Q_EMIT currentChanged();
    }
    Journal& journal;
    std::optional<tolva::ShieldSet> lists;
};

struct FakeBlockedPages final : BlockedPagesService {
    FakeBlockedPages(Journal& into, bool withPages) : journal(into), pages(withPages) {}
    bool hasPages() const override { return pages; }
    void start() override { journal.push_back("blockedPages.start"); }
    void refreshBrowserState(std::function<void()> done) override {
        journal.push_back("blockedPages.refreshBrowser");
        done();
    }
    Journal& journal;
    bool pages;
};

struct FakeActivityManager final : ActivityManager {
    explicit FakeActivityManager(Journal& into) : journal(into) {}
    void resume() override { journal.push_back("activity.resume"); }
    Journal& journal;
};

struct FakeProfileManager final : ProfileManager {
    explicit FakeProfileManager(Journal& into) : journal(into) {}
    void start() override { journal.push_back("profiles.start"); }
    tolva::NetworkContext currentNetworkAssessment() const override {
        return {"wifi-home", tolva::NetworkContext::Kind::secured};
    }
    void networkDidChange() override { journal.push_back("profiles.networkDidChange"); }
    std::optional<tolva::WiFiWarning> wifiWarning() const override { return warning; }
    // As the real one does: the access point is remembered and the warning goes.
    void trustCurrentNetwork() override {
        journal.push_back("profiles.trustCurrentNetwork");
        warn(std::nullopt);
    }
    void warn(std::optional<tolva::WiFiWarning> next) {
        warning = std::move(next);
        Q_EMIT wifiWarningChanged();
    }
    Journal& journal;
    std::optional<tolva::WiFiWarning> warning;
};

struct FakeLANScan final : LANScanWatch {
    explicit FakeLANScan(Journal& into) : journal(into) {}
    bool isRunning() const override { return running; }
    void loadDevices() override { journal.push_back("lan.load"); }
    void startLoop() override {
        journal.push_back("lan.loop");
        running = true;
    }
    Journal& journal;
    bool running = false;
};

struct FakeCaptureWatch final : CaptureWatch {
    explicit FakeCaptureWatch(Journal& into) : journal(into) {}
    bool isStarted() const override { return started; }
    void start() override {
        journal.push_back("capture.start");
        started = true;
    }
    Journal& journal;
    bool started = false;
};

// Every service the model makes, as a fake that writes into one journal. Tests set the knobs
// before they make the model and reach the fakes through the pointers afterwards.
class FakeServices final : public StandInServices {
public:
    Journal journal;
    std::vector<std::string> made;
    // Knobs.
    std::shared_ptr<tolva::TolvaDatabase> database;
    std::optional<std::string> loadError;  // why the rule store has no database
    GeoDatabaseFolders folders{.bundled = "/nonexistent", .updated = std::nullopt};
    bool translated = false;
    bool blockedPagesExist = false;
    std::vector<tolva::Preference> preferences;
    bool installed = true;
    // Makes the filter link instead of the fake one (a real link in the end-to-end tests).
    std::function<std::unique_ptr<ExtensionClient>()> makeLink;

    // The fakes, once made.
    FakeExtensionClient* link = nullptr;
    PromptQueue* prompts = nullptr;
    FakeActivator* activator = nullptr;
    FakeFilterConfigurationStore* filterConfiguration = nullptr;
    RuleStore* rules = nullptr;
    FakeIntelService* intel = nullptr;
    FakeShieldService* shields = nullptr;
    FakeProfileManager* profiles = nullptr;
    FakeConnectionStore* connections = nullptr;
    FakeAIEngine* ai = nullptr;
    FakeHabitMemory* memory = nullptr;
    FakeAutopilot* autopilot = nullptr;
    FakeAppUpdater* updater = nullptr;
    FakeGeoUpdater* geoUpdater = nullptr;
    FakeLANScan* lanScan = nullptr;
    FakeCaptureWatch* capture = nullptr;

    std::unique_ptr<ClipboardWatch> makeClipboardWatch() override {
        return keep("clipboard", std::make_unique<StartingFake<ClipboardWatch>>(journal, "clipboard"));
    }
    std::unique_ptr<PromptQueue> makePromptQueue(Scheduler& scheduler) override {
        return keep("prompts", remember(prompts, StandInServices::makePromptQueue(scheduler)));
    }
    std::unique_ptr<AIEngine> makeAIEngine() override {
        auto made_ = std::make_unique<FakeAIEngine>(journal);
        made_->translated = translated;
        ai = made_.get();
        return keep("ai", std::move(made_));
    }
    std::unique_ptr<AppUpdater> makeAppUpdater() override {
        return keep("appUpdater", remember(updater, std::make_unique<FakeAppUpdater>(journal)));
    }
    std::unique_ptr<LogoStore> makeLogoStore() override { return keep("logos", StandInServices::makeLogoStore()); }
    std::unique_ptr<ExtensionClient> makeExtensionClient() override {
        if (makeLink) return keep("extensionClient", makeLink());
        return keep("extensionClient", remember(link, std::make_unique<FakeExtensionClient>(journal)));
    }
    std::unique_ptr<SystemExtensionActivator> makeActivator() override {
        return keep("activator", remember(activator, std::make_unique<FakeActivator>(journal)));
    }
    std::unique_ptr<FilterConfigurationStore> makeFilterConfigurationStore() override {
        return keep("filterPreferences",
                    remember(filterConfiguration, std::make_unique<FakeFilterConfigurationStore>(journal)));
    }
    std::unique_ptr<RuleStore> makeRuleStore(const Scheduler& clock) override {
        return keep("rules", remember(rules, std::make_unique<RuleStore>(RuleStore::Opened{database, loadError},
                                                                         RuleStore::Machine{}, clock)));
    }
    GeoDatabaseFolders geoDatabaseFolders() override {
        made.push_back("geoResolver");
        return folders;
    }
    std::unique_ptr<ConnectionStore> makeConnectionStore(const tolva::GeoResolver& geo, Scheduler& scheduler,
                                                         MenuTracking& menuTracking) override {
        return keep("connections", remember(connections, std::make_unique<FakeConnectionStore>(journal, geo, scheduler,
                                                                                               menuTracking)));
    }
    std::unique_ptr<CaptureWatch> makeCaptureWatch(ConnectionStore&) override {
        return keep("capture", remember(capture, std::make_unique<FakeCaptureWatch>(journal)));
    }
    std::unique_ptr<HabitMemory> makeHabitMemory(std::shared_ptr<tolva::TolvaDatabase>) override {
        auto made_ = std::make_unique<FakeHabitMemory>(journal);
        made_->preferences = preferences;
        memory = made_.get();
        return keep("habitMemory", std::move(made_));
    }
    std::unique_ptr<Autopilot> makeAutopilot(RuleStore&, ConnectionStore&, HabitMemory* habits) override {
        return keep("autopilot", remember(autopilot, std::make_unique<FakeAutopilot>(journal, habits)));
    }
    std::unique_ptr<AgentWatch> makeAgentWatch(RuleStore&, AIEngine&) override {
        return keep("agentWatch", std::make_unique<FakeAgentWatch>(journal));
    }
    std::unique_ptr<IntelService> makeIntelService(AppModel& model) override {
        return keep("intel", remember(intel, std::make_unique<FakeIntelService>(journal, model.rules())));
    }
    std::unique_ptr<ShieldService> makeShieldService(AppModel&) override {
        return keep("shields", remember(shields, std::make_unique<FakeShieldService>(journal)));
    }
    std::unique_ptr<BlockedPagesService> makeBlockedPagesService(AppModel&) override {
        return keep("blockedPages", std::make_unique<FakeBlockedPages>(journal, blockedPagesExist));
    }
    std::unique_ptr<ProfileManager> makeProfileManager(AppModel&) override {
        return keep("profiles", remember(profiles, std::make_unique<FakeProfileManager>(journal)));
    }
    std::unique_ptr<LANScanWatch> makeLANScanWatch(AppModel&) override {
        return keep("lanScan", remember(lanScan, std::make_unique<FakeLANScan>(journal)));
    }
    std::unique_ptr<ActivityManager> makeActivityManager(AppModel&) override {
        return keep("activity", std::make_unique<FakeActivityManager>(journal));
    }
    std::unique_ptr<GeoUpdater> makeGeoUpdater(tolva::MMDBGeoResolver&) override {
        return keep("geoUpdater", remember(geoUpdater, std::make_unique<FakeGeoUpdater>(journal)));
    }
    bool runsInstalled() const override { return installed; }

private:
    template <class T>
    T keep(const char* name, T service) {
        made.push_back(name);
        return service;
    }
    template <class Fake>
    std::unique_ptr<Fake> remember(Fake*& slot, std::unique_ptr<Fake> service) {
        slot = service.get();
        return service;
    }
};

}  // namespace sentora
