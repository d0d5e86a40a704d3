#include "shell/SnapshotMode.h"

#include <QEventLoop>
#include <QImage>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "assistant/CommandCenter.h"
#include "assistant/StillAIEngine.h"
#include "connections/ConnectionSample.h"
#include "connections/ConnectionStore.h"
#include "firewall/Firewall.h"
#include "flow/FlowEvent.h"
#include "foundation/Localization.h"
#include "kit/KitEnvironment.h"
#include "menubar/MenuTracking.h"
#include "navigation/Navigation.h"
#include "navigation/Page.h"
#include "parental/ActivitySessions.h"
#include "parental/PageListService.h"
#include "parental/ShieldService.h"
#include "places/ProfileManager.h"
#include "prompts/PromptPanel.h"
#include "prompts/PromptQueue.h"
#include "prompts/PromptSamples.h"
#include "prompts/PromptWindow.h"
#include "prompts/QuickPromptPanel.h"
#include "rules/RuleFiles.h"
#include "rules/RuleStore.h"
#include "scheduling/ManualScheduler.h"
#include "settings/AppUpdater.h"
#include "settings/InlineHelpIndex.h"
#include "shell/AppCommands.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "shell/GuardsSample.h"
#include "shell/LANSample.h"
#include "shell/SampleIntelService.h"
#include "shell/ShieldSample.h"
#include "shell/Snapshots.h"
#include "shell/StandInServices.h"
#include "shell/UserSettingsFolder.h"
#include "shell/WiFiSample.h"
#include "shell/WindowRouter.h"
#include "shields/ShieldSet.h"
#include "suggestions/SuggestionsSample.h"
#include "updates/StillAppUpdater.h"

namespace sentora::SnapshotMode {
namespace {

// A window that never draws is a failure, not a wait without end.
constexpr int firstFrameTimeoutMs = 20'000;

// A command centre drawn in one state: reading an order ("thinking"), holding a plan read by the
// model ("plan"), or saying what it did ("message"); otherwise idle.
class StillCommandCenter final : public CommandCenter {
public:
    // CommandCenter
    void submit(const std::string&) override {}
    void apply() override {}

    // Sets thinking on each call, true or false, but a plan or a message just for its own state. A
    // name that matches none of the three, such as "setup", leaves a new centre idle.
    void show(std::string_view state) {
        setThinking(state == "thinking");
        if (state == "plan") {
            Plan plan;
            plan.request = "block Slack at night";
            plan.summary = "Block Slack connections at night";
            plan.details = {"Block Slack → every destination", "2 rules in the “Assistant” group",
                            "Matched app identities: Slack, Slack"};
            plan.usedAI = true;
            setPending(std::move(plan));
        }
        if (state == "message") setMessage(tolva::localizedFormat("Done: %@", {"Switch to Paranoid mode"}));
    }
};

// Shield lists that hold two of the Activity sample's blocked destinations.
class SampleShieldService final : public ShieldService {
public:
    using ShieldService::ShieldService;
    void start() override {}
    std::vector<std::uint8_t> currentShieldFile() const override { return lists_.encode(); }
    const tolva::ShieldSet* current() const override { return &lists_; }

private:
    static tolva::ShieldSet sample() {
        using tolva::DomainHashSet;
        tolva::ShieldSet::Lists lists;
        lists.emplace(tolva::Shield::adsTrackers, DomainHashSet::fromNames(std::vector<std::string>{"adnetwork.io"}));
        lists.emplace(tolva::Shield::gaming, DomainHashSet::fromNames(std::vector<std::string>{"steampowered.com"}));
        return tolva::ShieldSet(std::move(lists), {});
    }
    // The inherited constructors know nothing of this member, so its initializer fills it. sample
    // is static because it runs while the object is still being built.
    tolva::ShieldSet lists_ = sample();
};

// The stand-in services, with the samples a snapshot asks for.
class SnapshotServices final : public StandInServices {
public:
    // Keeps a view of the variant, not a copy, so the text must outlive the services.
    SnapshotServices(SnapshotSamples samples, std::string_view variant) : samples_(samples), variant_(variant) {}
    std::unique_ptr<ClipboardWatch> makeClipboardWatch() override {
        if (samples_ & SnapshotSample::guards) return GuardsSample::clipboard(tolva::Date::now());
        return StandInServices::makeClipboardWatch();
    }
    std::unique_ptr<IntelService> makeIntelService(AppModel& model) override {
        if (samples_ & SnapshotSample::guards) return GuardsSample::intel(variant_);
        if (samples_ & SnapshotSample::threats) {
            // Reads the model's connections and clock right here, so AppModel must have both ready
            // when it calls this factory.
            return std::make_unique<SampleIntelService>(model.connections(), model.scheduler().now());
        }
        return StandInServices::makeIntelService(model);
    }
    std::unique_ptr<AppUpdater> makeAppUpdater() override {
        if (samples_ & SnapshotSample::updateOffer) {
            auto updater = std::make_unique<StillAppUpdater>();
            updater->setSample(QStringLiteral("available"));
            return updater;
        }
        return StandInServices::makeAppUpdater();
    }
    std::unique_ptr<CommandCenter> makeCommandCenter(AppModel& model) override {
        // Both flags get the still centre, but just the thinking state is set here. For orders,
        // fillOrdersSample later casts the model's centre to this type and gives it the variant's
        // state.
        if ((samples_ & SnapshotSample::thinking) || (samples_ & SnapshotSample::orders)) {
            auto still = std::make_unique<StillCommandCenter>();
            if (samples_ & SnapshotSample::thinking) still->show("thinking");
            return still;
        }
        return StandInServices::makeCommandCenter(model);
    }
    std::unique_ptr<ShieldService> makeShieldService(AppModel& model) override {
        // Activity comes before shields. With both flags set, ShieldSample::fill would not find
        // its own type and would skip the lists' ages.
        if (samples_ & SnapshotSample::activity) return std::make_unique<SampleShieldService>(&model.rules());
        if (samples_ & SnapshotSample::shields) return ShieldSample::service(&model.rules());
        return StandInServices::makeShieldService(model);
    }
    std::unique_ptr<ProfileManager> makeProfileManager(AppModel& model) override {
        if (samples_ & (SnapshotSample::wifiWarning | SnapshotSample::wifi))
            return std::make_unique<StillProfileManager>();
        return StandInServices::makeProfileManager(model);
    }
    // The autopilot's rules and learned model need a database: a throwaway one.
    std::unique_ptr<RuleStore> makeRuleStore(const Scheduler& clock) override {
        if (!(samples_ & SnapshotSample::suggestions) || !folder_.isValid())
            return StandInServices::makeRuleStore(clock);
        // The file lies in folder_, which is removed together with the services. render declares
        // the services before the model, so the model is destroyed first, while the folder still
        // exists.
        const auto file = std::filesystem::path(folder_.path().toStdString()) / "snapshot.sqlite";
        return std::make_unique<RuleStore>(RuleStore::Opened::at(file), RuleStore::Machine{}, clock);
    }
    std::unique_ptr<HabitMemory> makeHabitMemory(std::shared_ptr<tolva::TolvaDatabase> database,
                                                 Scheduler& scheduler) override {
        if (samples_ & SnapshotSample::suggestions) return std::make_unique<SampleHabitMemory>();
        return StandInServices::makeHabitMemory(std::move(database), scheduler);
    }
    // A still picture shows a search's answer in its first frame.
    std::unique_ptr<HelpIndex> makeHelpIndex() override { return std::make_unique<InlineHelpIndex>(); }
    // Blocked pages kept in a throwaway shared folder, talking to no server.
    std::unique_ptr<BlockedPagesService> makeBlockedPagesService(AppModel& model) override {
        if (!(samples_ & SnapshotSample::shields) || !folder_.isValid())
            return StandInServices::makeBlockedPagesService(model);
        return std::make_unique<PageListService>(
            model.scheduler(),
            PageListService::Setup{.container = {std::filesystem::path(folder_.path().toStdString()), "/nonexistent"}});
    }
    // Sessions kept in a throwaway settings file, with no do-not-disturb programs.
    std::unique_ptr<ActivityManager> makeActivityManager(AppModel& model) override {
        if (!(samples_ & SnapshotSample::activitySession) || !folder_.isValid())
            return StandInServices::makeActivityManager(model);
        const std::filesystem::path folder = folder_.path().toStdString();
        // The settings go to a named INI file, so QSettings does not open the user's own store.
        return std::make_unique<ActivitySessions>(
            model.scheduler(), ActivitySessions::Setup{.rules = &model.rules(),
                                                       .defaults = std::make_shared<QSettings>(
                                                           QString::fromStdString((folder / "activity.ini").string()),
                                                           QSettings::IniFormat),
                                                       .focusFolder = folder / "focus"});
    }
    std::unique_ptr<LANScanWatch> makeLANScanWatch(RuleStore& rules, UserNotifications& notifications,
                                                   Scheduler& scheduler) override {
        if (!(samples_ & SnapshotSample::lan))
            return StandInServices::makeLANScanWatch(rules, notifications, scheduler);
        return std::make_unique<LANScanWatch>(
            LANSample::neighbourhood(), LANScanWatch::Services{&rules, &notifications, &immediateWork()}, scheduler);
    }

private:
    SnapshotSamples samples_;
    std::string_view variant_;
    // Made for each snapshot, even when its flags have no use for it; QTemporaryDir deletes it and
    // its contents on destruction.
    QTemporaryDir folder_;
};

// A rules file as a colleague might send one: a few rules, a section, and a line with a typo.
constexpr std::string_view sampleRulesFile =
    "# Sentora rules\n"
    "deny * -> *.doubleclick.net\n"
    "allow \"curl\" <system:curl> -> api.github.com port 443 tcp\n"
    "[group \"Work\"]\n"
    "allow * -> 10.20.0.0/16 note \"office network\"\n"
    "off deny * -> telemetry.example.com\n"
    "alow * -> updates.example.org\n";

// A minute and a half of traffic of two apps, and a few destinations blocked, for the tray's
// control centre and Home's live traffic.
void feedTraffic(ConnectionStore& connections, ManualScheduler& clock) {
    auto event = [&](tolva::FlowEvent::Kind kind, const char* path, const char* ip, const char* host) {
        tolva::FlowEvent made;
        made.id = tolva::UUID::random();
        made.kind = kind;
        made.timestamp = clock.now();
        made.app.path = path;
        made.remoteIP = ip;
        if (host) made.remoteHost = host;
        made.remotePort = 443;
        return made;
    };
    // Kept outside the loop because the later events must carry the same id: the stats belong to
    // this one connection, and its byte counts run on.
    auto flow = event(tolva::FlowEvent::Kind::opened, "/usr/bin/firefox", "93.184.215.14", "www.example.org");
    connections.ingest(std::vector{flow});
    for (int second = 0; second < 90; ++second) {
        clock.advance(1);
        flow.kind = tolva::FlowEvent::Kind::stats;
        flow.timestamp = clock.now();
        // (second * 7) % 11 jumps about between 0 and 10 and repeats after 11 seconds, while the
        // last term slowly lifts the curve. Second 0 gives 40'000 bytes, second 1 gives 40'000 +
        // 210'000 + 2'000 = 252'000, second 2 gives 134'000, and second 11 is back down to 62'000.
        const auto wave = static_cast<std::uint64_t>(40'000 + 30'000 * ((second * 7) % 11) + 2'000 * second);
        // The event carries running totals, not the second's share: after seconds 0 and 1, bytesIn
        // is 292'000 and bytesOut is 4'444 + 28'000 = 32'444, since the division drops the
        // remainder.
        flow.bytesIn += wave;
        flow.bytesOut += wave / 9;
        connections.ingest(std::vector{flow});
        connections.tickSecond(clock.now());
    }
    using enum tolva::FlowEvent::Kind;
    connections.ingest(std::vector{
        event(blocked, "/usr/bin/spotify", "35.186.224.25", "audio-ak.spotify.invalid"),
        event(blocked, "/usr/bin/firefox", "142.250.74.46", "ads.tracker.invalid"),
        event(blocked, "/usr/lib/slack/slack", "3.120.2.1", nullptr),
        event(blocked, "/usr/bin/firefox", "104.16.2.3", "telemetry.vendor.invalid"),
    });
}

// The Protection page's sample: a few blocked addresses, threat data on, and the variant's
// security mode, or protection paused ("off"), or the internet cut ("killSwitch"), or a filter
// that cannot always name the program behind a connection ("unnamedPrograms").
void fillProtectionSample(RuleStore& rules, Firewall& firewall, std::string_view variant) {
    if (variant == "unnamedPrograms") {
        firewall.setFilterStatus({.attributionGaps = {tolva::AttributionGap::noProcessEvents}});
    }
    auto app = rules.appSettings();
    // Pausing takes two switches, this one in the app settings and enforcing in the filter
    // settings. Both use the same test, so they agree.
    app.firewallEnabled = variant != "off";
    app.threatIntelEnabled = true;
    app.profiles = {ProfileConfig{.name = "Office", .ssids = {}, .securityLevel = {}}};
    rules.setAppSettings(std::move(app));
    auto filter = rules.filterSettings();
    // A variant that is a level's raw value selects that level. For other names fromRawValue gives
    // nothing, and value_or puts home in its place.
    filter.securityLevel = tolva::fromRawValue<tolva::SecurityLevel>(variant).value_or(tolva::SecurityLevel::home);
    filter.killSwitch = variant == "killSwitch";
    filter.enforcing = variant != "off";
    // A subnet, a single address and an IPv6 prefix, to show different forms of entry. They lie in
    // ranges reserved for documentation, so no real host is named.
    filter.ipBlocklist = {"198.51.100.0/24", "203.0.113.7", "2001:db8::/32"};
    filter.inspection.dnsTunneling = false;
    rules.setFilterSettings(std::move(filter));
}

// The local model server as the variant names it: "install" (not checked yet), "update", "start",
// "model", "downloading" (42 % in) and "failed" (the last download refused).
void fillModelServerSample(AIEngine& engine, std::string_view variant) {
    auto* still = dynamic_cast<StillAIEngine*>(&engine);
    if (!still) return;
    using tolva::Ollama::Setup;
    // The tests are independent, and at most one matches. "install" matches none, so the engine
    // keeps the state it was made with.
    if (variant == "update") still->show(Setup::needsUpdate("0.19.2"));
    if (variant == "start") still->show(Setup::notRunning());
    if (variant == "model") still->show(Setup::needsModel());
    if (variant == "downloading") still->show(Setup::needsModel(), true, 0.42);
    if (variant == "failed") still->show(Setup::needsModel(), false, 0.3, "HTTP 500");
}

// The Rules page's sample: rules of every origin and kind of destination, most of them used.
void fillRulesSample(RuleStore& store, tolva::Date now) {
    const auto app = [](const char* path) { return tolva::AppIdentity{.signingID = {}, .teamID = {}, .path = path}; };
    // Gives a rule its id, destination, action and age in days: 40 puts createdAt 3'456'000
    // seconds before now. The other fields must be set before push_back, which copies the rule; a
    // later change to the local variable would be lost.
    const auto rule = [&](tolva::RemoteMatcher remote, tolva::Action action, double daysOld) {
        tolva::Rule made;
        made.id = tolva::UUID::random();
        made.remote = std::move(remote);
        made.action = action;
        made.createdAt = now.addingSeconds(-daysOld * 86'400);
        return made;
    };
    using tolva::Action;
    using tolva::RemoteMatcher;
    std::vector<tolva::Rule> rules;
    auto firefox = rule(RemoteMatcher::domain("mozilla.org"), Action::allow, 40);
    firefox.app = app("/usr/lib/firefox/firefox");
    rules.push_back(firefox);
    auto tracker = rule(RemoteMatcher::host("ads.tracker.example"), Action::deny, 12);
    tracker.app = app("/usr/lib/firefox/firefox");
    tracker.setQuick(true);
    rules.push_back(tracker);
    auto books = rule(RemoteMatcher::domain("xn--bcher-kva.example"), Action::deny, 3);
    books.note = "Typed as bücher.example";
    rules.push_back(books);
    auto office = rule(RemoteMatcher::cidr("10.20.0.0/16"), Action::allow, 60);
    office.app = app("/usr/lib/slack/slack");
    office.group = "Work";
    office.profile = "Office";
    office.port = tolva::PortRange{443, 443};
    office.proto = tolva::NetProto::tcp;
    rules.push_back(office);
    auto address = rule(RemoteMatcher::ip("35.186.224.25"), Action::deny, 8);
    address.app = app("/usr/bin/spotify");
    address.note = "DNS: audio-ak.spotify.example";
    address.enabled = false;
    rules.push_back(address);
    auto internet = rule(RemoteMatcher::any(), Action::deny, 20);
    internet.app = app("/usr/bin/curl");
    internet.direction = tolva::Direction::both;
    rules.push_back(internet);
    auto pilot = rule(RemoteMatcher::domain("telemetry.vendor.example"), Action::deny, 2);
    pilot.app = app("/usr/bin/thunderbird");
    pilot.group = "Autopilot";
    pilot.note = "Vigila Pilot 94% · telemetry";
    rules.push_back(pilot);
    auto assistant = rule(RemoteMatcher::host("api.github.com"), Action::allow, 5);
    assistant.app = app("/usr/bin/git");
    assistant.group = "Assistant";
    rules.push_back(assistant);
    // The built-in rules come last, so that the usage tables below, which go by position, still
    // meet the eight rules written out above.
    for (const auto& remote : BuiltInRules::remotes()) {
        auto builtIn = rule(remote, Action::allow, 90);
        builtIn.group = "Built-in";
        rules.push_back(builtIn);
    }
    RuleStore::Usage usage;
    // Entry i of both tables belongs to rules[i], so a rule added or moved above needs the same
    // change here. Rule 0, for Firefox, gets 1'284 hits and was last used 0.2 hours, or 720
    // seconds, ago. Rule 4, the disabled Spotify address, has zero hits and so gets no usage
    // entry.
    const double hours[] = {0.2, 3, 30, 50, 0, 400, 1, 8};
    const std::int64_t hits[] = {1'284, 57, 3, 212, 0, 9, 31, 4};
    for (std::size_t i = 0; i < std::size(hits); ++i) {
        if (hits[i] > 0) usage[rules[i].id] = {hits[i], now.addingSeconds(-hours[i] * 3'600)};
    }
    // The usage has to be built before this line, because it reads the ids out of rules, which is
    // given away here.
    store.setRules(std::move(rules));
    store.setUsage(std::move(usage));
    auto settings = store.appSettings();
    settings.profiles = {ProfileConfig{.name = "Office", .ssids = {}, .securityLevel = {}}};
    store.setAppSettings(std::move(settings));
}

// The Ask bar in the state the variant names, over a ready model ("setup": one to set up).
void fillOrdersSample(AppModel& model, std::string_view variant) {
    if (variant != "setup") {
        if (auto* engine = dynamic_cast<StillAIEngine*>(&model.ai())) engine->show(tolva::Ollama::Setup::ready());
    }
    // SnapshotServices makes this type for the orders flag, so the cast finds it. "setup" goes
    // through show as well and leaves the centre idle.
    if (auto* commands = dynamic_cast<StillCommandCenter*>(&model.commands())) commands->show(variant);
    // The message says the paranoid mode was switched on: the page shows it on.
    if (variant == "message") {
        model.rules().editFilterSettings(
            [](tolva::FilterSettings& settings) { settings.securityLevel = tolva::SecurityLevel::paranoid; });
    }
}

// Three things the user once told Vigila, for the settings' list.
void fillPreferencesSample(AppModel& model, tolva::Date now) {
    auto preference = [&](std::string text, std::string summary, double daysAgo, int rules) {
        std::vector<tolva::UUID> ids;
        for (int i = 0; i < rules; ++i) ids.push_back(tolva::UUID::random());
        return tolva::Preference{tolva::UUID::random(), std::move(text), std::move(summary), std::move(ids),
                                 now.addingSeconds(-daysAgo * 86'400)};
    };
    model.setPreferences({preference("never let Zoom connect at night", "Block Zoom connections at night", 0, 1),
                          preference("never let Slack talk to Datadog", "Block Slack → Datadog (3 domains)", 2, 3),
                          preference("allow Anthropic", "Allow all apps → Anthropic (2 domains)", 9, 2)});
}

// The sample state: a protected machine with the filter connected, and the snapshot's samples.
void fillSamples(AppModel& model, ManualScheduler& clock, const Snapshot& shown) {
    // The link and its checks are set whatever the flags say, and first, so that a sample further
    // down can still change them.
    model.firewall().setExtensionState(LinkState::connectedWith(true));
    model.firewall().setExtensionCheck(Check::ok());
    model.firewall().setFilterCheck(Check::ok());
    // Comes before the samples that read clock.now(), because it moves the manual clock 90 seconds
    // on; they are then dated after the traffic.
    if (shown.samples & SnapshotSample::traffic) feedTraffic(model.connections(), clock);
    if (shown.samples & SnapshotSample::activity) fillActivitySample(model.connections(), tolva::Date::now());
    if (shown.samples & SnapshotSample::globe) fillGlobeSample(model.connections(), clock.now());
    if (shown.samples & SnapshotSample::threats) fillThreatsSample(model.connections(), clock.now());
    if (shown.samples & SnapshotSample::assistantReady) {
        if (auto* still = dynamic_cast<StillAIEngine*>(&model.ai())) still->show(tolva::Ollama::Setup::ready());
    }
    if (shown.samples & SnapshotSample::protection)
        fillProtectionSample(model.rules(), model.firewall(), shown.variant);
    if (shown.samples & SnapshotSample::modelServer) fillModelServerSample(model.ai(), shown.variant);
    if (shown.samples & SnapshotSample::helpHighlight) {
        model.navigation().setHelpRequest(
            HelpRequest{.id = "snapshot", .page = "Protection", .anchor = "protection.modes"});
        model.navigation().setHelpHighlight("protection.modes");
    }
    if (shown.samples & SnapshotSample::orders) fillOrdersSample(model, shown.variant);
    if (shown.samples & SnapshotSample::preferences) fillPreferencesSample(model, clock.now());
    if (shown.samples & SnapshotSample::rulesFile) model.ruleFiles().openText("Team rules.snra", sampleRulesFile);
    if (shown.samples & SnapshotSample::suggestions) {
        fillSuggestionsSample(model.connections(), model.rules(), model.autopilot(), model.agentWatch(), clock);
    }
    if (shown.samples & SnapshotSample::rules) fillRulesSample(model.rules(), clock.now());
    if (shown.samples & SnapshotSample::lan) LANSample::fill(model, clock);
    // The warning has a fixed variant, "downgrade", while the wifi flag takes the snapshot's own.
    // With both flags the second fill runs after the first.
    if (shown.samples & SnapshotSample::wifiWarning) WiFiSample::fill(model, "downgrade");
    if (shown.samples & SnapshotSample::wifi) WiFiSample::fill(model, shown.variant);
    if (shown.samples & SnapshotSample::shields) ShieldSample::fill(model, shown.variant);
    if (shown.samples & SnapshotSample::activitySession)
        model.activity().start(tolva::ActivityProfile::focus, clock.now().addingSeconds(2 * 3600));
    if (shown.samples & SnapshotSample::guards) GuardsSample::fill(model, clock, shown.variant);
}

// Views drawn for a still picture hold their motion and lighten their shadows.
void holdMotion(QQmlEngine& engine) {
    // Asking for the instance creates the singleton if the engine has none yet. This must happen
    // before a window is opened, so that its views find the snapshot mode set when they are built.
    // An unregistered type has the id -1 and gives a null instance, and then nothing is set.
    const int environmentType = qmlTypeId("Sentora.Kit", 1, 0, "KitEnvironment");
    if (auto* environment = engine.singletonInstance<KitEnvironment*>(environmentType)) {
        environment->setSnapshotMode(true);
    }
}

// The keys must match properties of the window's QML root. startPage is left out when the snapshot
// names no page, so the window keeps its own default.
QVariantMap windowProperties(AppModel& model, AppCommands& commands, const Snapshot& shown) {
    QVariantMap properties{
        {"model", QVariant::fromValue(&model)}, {"commands", QVariant::fromValue(&commands)}, {"snapshot", true}};
    if (shown.page) properties.insert("startPage", static_cast<int>(*shown.page));
    return properties;
}

// Hands the snapshot's variant to the hook of the view it is for: the main window's page when the
// snapshot names one, else the window. False when that view has no hook.
bool showVariant(QQuickWindow& window, const Snapshot& shown) {
    // An empty variant means there is nothing to hand over and counts as success. The pointer is
    // read without a test, so it must not be null.
    if (*shown.variant == '\0') return true;
    QObject* view = &window;
    if (shown.page) {
        // findChild goes by objectName. With no "pages" object, or one without a current item,
        // view is null and the result is false.
        auto* pages = window.findChild<QObject*>("pages");
        view = pages ? pages->property("currentItem").value<QObject*>() : nullptr;
    }
    // The hook is a function named showVariant on the view. The argument goes over as a QVariant,
    // the type of an untyped QML parameter, and invokeMethod returns false if no function matches.
    return view && QMetaObject::invokeMethod(view, "showVariant", Q_ARG(QVariant, QString(shown.variant)));
}

// Waits for the window's first frame and saves it; the result is the program's exit code.
int saveFirstFrame(QQuickWindow& window, const Request& request) {
    QEventLoop loop;
    // Both the frame and the timeout end the loop; this flag tells which of them it was.
    bool drawn = false;
    // The loop serves as the context object. The lambda then runs in the loop's thread even if Qt
    // emits frameSwapped from a render thread, and the connection ends with the loop, so the
    // captured locals are not touched after the function returns.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    QTimer::singleShot(firstFrameTimeoutMs, &loop, &QEventLoop::quit);
    // The window may have drawn a frame before the connection was made. Without a request for
    // another one, the loop could then wait until the timeout.
    window.requestUpdate();
    loop.exec();
    if (!drawn) {
        std::fprintf(stderr, "sentora: %s was never drawn\n", qPrintable(request.id));
        return 1;
    }
    const QImage image = window.grabWindow();
    // The format is given outright, so the file is a PNG whatever the ending of request.out. A
    // failed grab gives a null image and is reported like a failed write.
    if (image.isNull() || !image.save(request.out, "PNG")) {
        std::fprintf(stderr, "sentora: cannot write %s\n", qPrintable(request.out));
        return 1;
    }
    return 0;
}

}  // namespace

QStringList ids() {
    QStringList all;
    for (const Snapshot& snapshot : Snapshots::all()) all.append(QString::fromUtf8(snapshot.id));
    return all;
}

// "1280x800" gives 1280 by 800. "1280" has one part and "1x2x3" has three, so both are refused,
// and so is "1280x", whose empty second part is not a number.
std::optional<QSize> parseSize(const QString& text) {
    const auto parts = text.split('x');
    if (parts.size() != 2) return std::nullopt;
    bool widthOK = false;
    bool heightOK = false;
    const int width = parts[0].toInt(&widthOK);
    const int height = parts[1].toInt(&heightOK);
    // Both sides must lie between 1 and 8192, ends included. The upper bound limits how large an
    // image a request can ask for.
    if (!widthOK || !heightOK || width <= 0 || height <= 0 || width > 8192 || height > 8192) return std::nullopt;
    return QSize(width, height);
}

// Returns the program's exit code: 0 for a saved picture, 2 for an unknown id and 1 for the other
// failures. The locals are destroyed in reverse order, so their sequence matters: the clock and
// the services are declared before the model that is built on them.
int render(const Request& request) {
    const Snapshot* shown = Snapshots::named(request.id);
    if (!shown) {
        std::fprintf(stderr, "sentora: no snapshot named %s\n", qPrintable(request.id));
        return 2;
    }
    // What a still picture sets (a font style, a view's choice) stays in a folder of its own, and
    // the user's own settings never change what it shows.
    QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid()) return 1;
    // Must come before the model and the engine are built, so that settings read during their
    // construction already come from this folder.
    keepUserSettingsIn(settingsFolder.path());
    ManualScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    SnapshotServices services(shown->samples, shown->variant);
    AppModel model(services, {scheduler, activity, menuTracking});
    // Runs before a window exists, so the samples are in place for the first frame.
    fillSamples(model, scheduler, *shown);
    QQmlEngine engine;
    holdMotion(engine);
    WindowRouter windows(engine);
    AppCommands commands(model, windows);
    // Has to come before open, since a window takes its initial properties when it is created.
    windows.setInitialProperties(windowProperties(model, commands, *shown));
    // The prompt panel is no routed window: it shows sample prompts of its own queue.
    PromptQueue prompts(scheduler, std::make_unique<NoPromptPanel>());
    prompts.setServices(nullptr, &model.connections(), nullptr);
    PromptWindow promptWindow(prompts, scheduler, model.logos());
    QuickPromptPanel promptPanel(engine, promptWindow);
    QQuickWindow* window = nullptr;
    if (std::string_view(shown->window) == Snapshot::promptPanel) {
        // The queue is filled before present, so that the panel has prompts to show when it is
        // first drawn. The last argument lies 42 seconds ahead of the manual clock.
        PromptSamples::fill(request.id, prompts, scheduler, scheduler.now().addingSeconds(42));
        promptPanel.present();
        window = promptPanel.window();
    } else {
        windows.open(shown->window);
        window = windows.window(shown->window);
    }
    if (!window) return 1;
    // Without a requested size the window keeps its own. The resize comes before the wait for a
    // frame, so the saved picture has the new size.
    if (request.size) window->resize(*request.size);
    // A variant without a hook ends the run, because the picture would otherwise show the plain
    // view under the variant's name.
    if (!showVariant(*window, *shown)) {
        std::fprintf(stderr, "sentora: %s has no view for its variant %s\n", qPrintable(request.id), shown->variant);
        return 1;
    }
    return saveFirstFrame(*window, request);
}

}  // namespace sentora::SnapshotMode
