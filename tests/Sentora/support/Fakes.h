#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "assistant/AIEngine.h"
#include "assistant/HabitMemory.h"
#include "autopilot/AgentWatch.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "globe/GeoUpdater.h"
#include "guards/CaptureWatch.h"
#include "intel/AppVulns.h"
#include "intel/Finding.h"
#include "intel/IntelService.h"
#include "intel/ThreatSwitches.h"
#include "link/ExtensionClient.h"
#include "link/FilterConfigurationStore.h"
#include "link/SystemExtensionActivator.h"
#include "parental/ActivityManager.h"
#include "parental/BlockedPagesService.h"
#include "parental/ShieldService.h"
#include "places/ProfileManager.h"
#include "settings/AppUpdater.h"
#include "settings/FilterSettings.h"
#include "shields/ShieldSet.h"
#include "support/FakeReverseResolver.h"
#include "support/FakeServices.h"

// The fakes of the model's services, each writing what it was asked into the journal of the
// FakeServices that made it. Compiled once, in the test support library.
namespace sentora {

struct FakeExtensionClient final : ExtensionClient {
    explicit FakeExtensionClient(Journal& into) : journal(into) {}
    LinkState state() const override { return current; }
    void connect() override;
    void sendRules(std::span<const tolva::Rule> rules) override;
    void sendSettings(const tolva::FilterSettings&) override;
    void sendEncodedSettings(std::vector<std::uint8_t>) override;
    void sendShields(std::vector<std::uint8_t>) override;

    Journal& journal;
    LinkState current;
    // The settings last sent, however they were handed over.
    std::optional<tolva::FilterSettings> sentSettings;
};

// The content filter's configuration in memory. A failure set here answers every later load or
// save with it (`enableFailure`: only the saves that turn the filter on).
struct FakeFilterConfigurationStore final : FilterConfigurationStore {
    explicit FakeFilterConfigurationStore(Journal& into);
    void load(Loaded done) override;
    void save(tolva::ContentFilterConfiguration next, Saved done) override;

    Journal& journal;
    tolva::ContentFilterConfiguration configuration;
    std::optional<std::string> loadFailure;
    std::optional<std::string> saveFailure;
    std::optional<std::string> enableFailure;
};

struct FakeActivator final : SystemExtensionActivator {
    explicit FakeActivator(Journal& into) : journal(into) {}
    void activate() override;
    void refreshStatus() override;
    Journal& journal;
};

// The real store, journalling what the model asks of it.
struct FakeConnectionStore final : ConnectionStore {
    FakeConnectionStore(Journal& into, const tolva::GeoResolver& geo, Scheduler& scheduler, MenuTracking& menuTracking);
    void ingest(std::span<const tolva::FlowEvent> events) override;
    void tickSecond(tolva::Date now) override;
    void flushPendingRates() override;
    void refreshGeo() override;
    void relocate() override;

    Journal& journal;
    std::vector<tolva::Date> ticks;
    std::vector<FakeReverseResolver::Pending> lookups;
};

// Answers questions with the replies a test queues, each once; none when the queue is empty.
// Holds them back while `holdReplies` is set, for the test to release with `releaseReplies`.
struct FakeAIEngine final : AIEngine {
    explicit FakeAIEngine(Journal& into) : journal(into) {}
    bool isTranslated() const override { return translated; }
    void refreshStatus() override;
    bool isReady() const override { return ready; }
    void pullModel() override;
    void ask(std::string system, std::string prompt, std::function<void(std::optional<std::string>)> done) override;
    void setReady(bool value);
    void releaseReplies();
    Journal& journal;
    bool translated = false;
    bool ready = false;
    std::vector<std::optional<std::string>> replies;
    std::vector<std::string> prompts;
    bool holdReplies = false;
    std::vector<std::function<void()>> held;
};

// Remembers decisions in a list and answers a similarity search with the neighbours the test set;
// its habits are worked out from the remembered decisions as the real memory's are.
struct FakeHabitMemory final : HabitMemory {
    explicit FakeHabitMemory(Journal& into) : journal(into) {}
    void open(bool allowDownloads, std::function<void()> done) override;
    void allPreferences(std::function<void(std::vector<tolva::Preference>)> done) override;
    void indexHost(std::string host, std::optional<std::string> owner, std::string category) override;
    void searchHosts(std::string query, std::size_t limit, float minimumSimilarity,
                     std::function<void(std::set<std::string>)> done) override;
    void clearHosts() override;
    void searchKnowledge(std::string query, std::size_t limit, float minimumSimilarity,
                         std::function<void(std::vector<std::string>)> done) override;
    void rememberPreference(tolva::Preference preference) override;
    void forgetPreference(tolva::UUID id) override;
    void similarDecisions(const tolva::FlowFeatures& features, std::string appName, std::size_t limit,
                          std::function<void(std::vector<tolva::HabitNeighbour>)> done) override;
    void remember(tolva::DecisionRecord record, std::function<void()> done) override;
    void forgetAll(std::function<void()> done) override;
    void stats(std::function<void(Stats)> done) override;
    Journal& journal;
    std::vector<tolva::Preference> preferences;
    std::vector<tolva::DecisionRecord> records;
    std::vector<tolva::HabitNeighbour> neighbours;
    std::set<std::string> hosts;            // what a host search finds
    std::vector<std::string> knowledgeIDs;  // what a knowledge search finds
    tolva::Date now{1'700'000'000.0};
    // While set, the completions of `forgetAll` and `stats` wait in `held` (their work is done at
    // the call), as a memory on its own thread answers later; `releaseHeld` delivers them in order.
    bool holdCompletions = false;
    std::vector<std::function<void()>> held;
    void releaseHeld();
};

// The real autopilot, watched: `decide` and `learn` are journalled and, unless `live` is set,
// answered by the test (`verdict`, else kept in `waiting`) instead of learned from.
struct FakeAutopilot final : Autopilot {
    FakeAutopilot(Journal& into, Services services, Scheduler& scheduler)
        : Autopilot(services, scheduler), journal(into) {}
    void refreshMemoryStats(std::function<void()> done) override;
    // A verdict that lets each connection through once, so that a simulated filter's flows go on.
    static Verdict allowOnce();
    void decide(const tolva::FlowEvent& flow, std::function<void(Verdict)> done) override;
    void learn(const tolva::FlowEvent& flow, bool blocked, tolva::DecisionRecord::Source source) override;
    Journal& journal;
    bool live = false;
    std::optional<Verdict> verdict;
    std::vector<std::function<void(Verdict)>> waiting;
};

// The real watch, with the batches it is given journalled; it learns only while `live` is set.
struct FakeAgentWatch final : AgentWatch {
    FakeAgentWatch(Journal& into, Services services, Scheduler& scheduler)
        : AgentWatch(services, scheduler, noProcessTree()), journal(into) {}
    // A process tree that says nothing: only agents' own programs are recognised.
    static tolva::AgentProcessResolver::Lookups noProcessTree();
    void observe(std::span<const tolva::FlowEvent> events) override;
    Journal& journal;
    bool live = false;
};

struct FakeAppUpdater final : AppUpdater {
    explicit FakeAppUpdater(Journal& into) : journal(into) {}
    tolva::UpdateCheck::Mode mode() const override { return updateMode; }
    void setMode(tolva::UpdateCheck::Mode mode) override;
    std::optional<tolva::Date> lastCheck() const override { return last; }
    bool isChecking() const override { return checking; }
    bool isConfigured() const override { return configured; }
    tolva::AppVersion runningVersion() const override { return running; }
    void check(std::function<void()> done) override;
    void setChecking(bool value);
    UpdateStatus status() const override { return current; }
    // Starts the download as the real one does: the status turns to downloading at once.
    void download(const tolva::AppRelease& release) override;
    void setStatus(UpdateStatus status);
    Journal& journal;
    bool checking = false;
    UpdateStatus current;
    tolva::UpdateCheck::Mode updateMode = tolva::UpdateCheck::Mode::automatic;
    std::optional<tolva::Date> last;
    bool configured = true;
    tolva::AppVersion running{{2, 1, 0}};
};

// A check is journalled and ends at once, in the status the test set (`after`), or stays
// checking while `holdChecks` is set.
struct FakeGeoUpdater final : GeoUpdater {
    explicit FakeGeoUpdater(Journal& into, const tolva::MMDBGeoResolver* resolver = nullptr)
        : GeoUpdater(resolver), journal(into) {}
    std::optional<tolva::Date> lastCheck() const override { return last; }
    Status status() const override { return current; }
    void check(std::function<void()> done) override;
    void setStatus(Status status);
    Journal& journal;
    std::optional<tolva::Date> last;
    Status current;
    Status after = Status::upToDate();
    bool holdChecks = false;
};

// Judges destinations by address: the listed ones are malicious or unusual. The threat switches
// work on the rule store as the real service's do; the feeds are a status the test sets, and a
// refresh or scan is journalled and finished at once.
struct FakeIntelService final : IntelService {
    FakeIntelService(Journal& into, RuleStore& rules) : journal(into), switches(rules) {}
    void start() override;
    tolva::ThreatAssessment assess(const std::optional<std::string>&, const std::string& ip) override;
    tolva::RiskReport riskReport(const HostSummary& summary) override;
    std::vector<Finding> findings(std::size_t limit) override;
    std::vector<AppVulns> vulnerableApps() const override { return vulnerable; }
    std::expected<void, std::string> setSafeBrowsingKey(const std::string& key) override;
    bool threatDataEnabled() const override { return switches.threatDataEnabled(); }
    void setThreatDataEnabled(bool on) override;
    void setAutoBlockThreats(bool on) override;
    Status status() const override { return current; }
    void refresh(Done done) override;
    void scanApps(Done done) override;
    void setStatus(Status status);
    Journal& journal;
    std::set<std::string> malicious;
    std::set<std::string> unusual;
    // The score of every report.
    int score = 0;
    std::vector<Finding> flagged;
    std::vector<AppVulns> vulnerable;
    // What the keyring holds; a refusal answers every save with this sentence.
    std::optional<std::string> key;
    std::optional<std::string> keyRefusal;
    ThreatSwitches switches;
    tolva::ThreatIndex index;
    Status current;
};

struct FakeShieldService final : ShieldService {
    FakeShieldService(Journal& into, RuleStore* rules = nullptr) : ShieldService(rules), journal(into) {}
    void start() override;
    // The lists in force (none until a test loads some), in the form the filter reads.
    std::vector<std::uint8_t> currentShieldFile() const override;
    const tolva::ShieldSet* current() const override { return lists ? &*lists : nullptr; }
    void load(tolva::ShieldSet set);
    Journal& journal;
    std::optional<tolva::ShieldSet> lists;
};

struct FakeBlockedPages final : BlockedPagesService {
    FakeBlockedPages(Journal& into, bool withPages) : journal(into), listed(withPages) {}
    bool hasPages() const override { return listed; }
    void start() override;
    void refreshBrowserState(std::function<void()> done) override;
    AddResult add(std::string_view typed) override;
    void remove(std::string_view typed) override;
    Journal& journal;
    bool listed;
};

struct FakeActivityManager final : ActivityManager {
    explicit FakeActivityManager(Journal& into) : journal(into) {}
    void resume() override;
    const std::optional<tolva::ActivitySession>& session() const override { return running; }
    bool focusShortcutsReady() const override { return shortcutsReady; }
    void start(tolva::ActivityProfile profile, std::optional<tolva::Date> end) override;
    void stop() override;
    Journal& journal;
    std::optional<tolva::ActivitySession> running;
    bool shortcutsReady = false;
};

struct FakeProfileManager final : ProfileManager {
    explicit FakeProfileManager(Journal& into) : journal(into) {}
    void start() override;
    tolva::NetworkContext currentNetworkAssessment() const override;
    void networkDidChange() override;
    std::optional<tolva::WiFiWarning> wifiWarning() const override { return warning; }
    // As the real one does: the access point is remembered and the warning goes.
    void trustCurrentNetwork() override;
    std::optional<std::string> currentSSID() const override { return ssid; }
    bool locationAuthorized() const override { return shown; }
    void openLocationSettings() override;
    void warn(std::optional<tolva::WiFiWarning> next);
    // What the system shows of the Wi-Fi: whether it shows anything, and the joined network.
    void see(bool wifiShown, std::optional<std::string> joined);
    Journal& journal;
    std::optional<tolva::WiFiWarning> warning;
    bool shown = false;
    std::optional<std::string> ssid;
};

struct FakeCaptureWatch final : CaptureWatch {
    FakeCaptureWatch(Journal& into, Scheduler& scheduler) : CaptureWatch(scheduler, nullptr, {}), journal(into) {}
    bool isStarted() const override { return started; }
    void start() override;
    Journal& journal;
    bool started = false;
};

}  // namespace sentora
