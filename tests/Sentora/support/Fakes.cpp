/*
 * The fakes note calls as lines of text in a shared journal, then do just enough for the caller to
 * go on: answer from fields the test has filled, run the completion, or emit the change signal.
 * Completions run inside the call unless a hold flag or a missing verdict parks them for the test
 * to release. Some fakes sit on top of the real class and forward to it, in some cases only while
 * live is set. State is changed before listeners are told, so they read the new value.
 */
#include "support/Fakes.h"

#include "hosts/Categorizer.h"
#include "json/JSON.h"

namespace sentora {

// ---- The filter link and its switch ----

void FakeExtensionClient::connect() { journal.push_back("link.connect"); }

// Only the count is kept: three rules give "link.rules 3", whatever they contain.
void FakeExtensionClient::sendRules(std::span<const tolva::Rule> rules) {
    journal.push_back("link.rules " + std::to_string(rules.size()));
}

void FakeExtensionClient::sendSettings(const tolva::FilterSettings& settings) {
    journal.push_back("link.settings");
    sentSettings = settings;
}

// Leaves the same journal entry as sendSettings and decodes the payload, so a test can inspect
// sentSettings whichever way the settings were sent.
void FakeExtensionClient::sendEncodedSettings(std::vector<std::uint8_t> payload) {
    journal.push_back("link.settings");
    sentSettings = tolva::JSON::decode<tolva::FilterSettings>(payload);
}

void FakeExtensionClient::sendShields(std::vector<std::uint8_t>) { journal.push_back("link.shields"); }

// Starts from the installed configuration, which is what a load returns until a save succeeds.
FakeFilterConfigurationStore::FakeFilterConfigurationStore(Journal& into)
    : journal(into), configuration(tolva::ContentFilterConfiguration::installed()) {}

void FakeFilterConfigurationStore::load(Loaded done) {
    journal.push_back("filter.load");
    // The failure is read and not used up, so each load fails until the test clears it.
    if (loadFailure) return done(std::unexpected(*loadFailure));
    done(configuration);
}

void FakeFilterConfigurationStore::save(tolva::ContentFilterConfiguration next, Saved done) {
    journal.push_back(std::string("filter.save ") + (next.isEnabled ? "on" : "off"));
    // saveFailure refuses every save, while enableFailure refuses only one that turns the filter
    // on, so switching off still works. After either refusal the old configuration stays, although
    // the attempt is in the journal.
    if (saveFailure) return done(std::unexpected(*saveFailure));
    if (enableFailure && next.isEnabled) return done(std::unexpected(*enableFailure));
    // Stored before done runs, so a completion that loads again gets the new configuration.
    configuration = std::move(next);
    done({});
}

void FakeActivator::activate() { journal.push_back("activator.activate"); }

void FakeActivator::refreshStatus() { journal.push_back("activator.refresh"); }

// ---- The connection store ----

FakeConnectionStore::FakeConnectionStore(Journal& into, const tolva::GeoResolver& geo, Scheduler& scheduler,
                                         MenuTracking& menuTracking)
    : ConnectionStore({geo, tolva::Categorizer::shared(), scheduler, menuTracking},
                      std::make_unique<FakeReverseResolver>(lookups)),
      journal(into) {}

// The entry is written before the real store handles the batch, so whatever the batch sets off is
// journalled after it.
void FakeConnectionStore::ingest(std::span<const tolva::FlowEvent> events) {
    journal.push_back("connections.ingest " + std::to_string(events.size()));
    ConnectionStore::ingest(events);
}

// The time goes into ticks and not into the journal, so a test comparing journals need not allow
// for the clock.
void FakeConnectionStore::tickSecond(tolva::Date now) {
    ticks.push_back(now);
    ConnectionStore::tickSecond(now);
}

void FakeConnectionStore::flushPendingRates() {
    journal.push_back("connections.flushRates");
    ConnectionStore::flushPendingRates();
}

void FakeConnectionStore::refreshGeo() {
    journal.push_back("connections.refreshGeo");
    ConnectionStore::refreshGeo();
}

void FakeConnectionStore::relocate() {
    journal.push_back("connections.relocate");
    ConnectionStore::relocate();
}

// ---- The assistant and the autopilot ----

void FakeAIEngine::refreshStatus() { journal.push_back("ai.refresh"); }

void FakeAIEngine::pullModel() { journal.push_back("ai.pull"); }

// The callback may be empty. If set, it runs even when the value is unchanged.
void FakeAIEngine::setReady(bool value) {
    ready = value;
    if (onReadyChanged) onReadyChanged();
}

// Uses up the scripted replies in order, one for each question, and answers nullopt once they run
// out. With the single reply "yes", the first ask gets "yes" and the second gets nullopt.
void FakeAIEngine::ask(std::string, std::string prompt, std::function<void(std::optional<std::string>)> done) {
    journal.push_back("ai.ask");
    prompts.push_back(std::move(prompt));
    std::optional<std::string> reply;
    if (!replies.empty()) {
        reply = std::move(replies.front());
        replies.erase(replies.begin());
    }
    // The reply is bound now, so a held answer keeps the one that belongs to its question however
    // late it is released.
    auto answer = [done = std::move(done), reply = std::move(reply)] { done(reply); };
    if (holdReplies) return held.push_back(std::move(answer));
    answer();
}

void FakeAIEngine::releaseReplies() {
    // The list is taken out first, because an answer may ask again and add to held during the
    // loop. Such a new answer waits for the next release.
    auto waiting = std::move(held);
    // A moved-from vector is valid but not promised to be empty.
    held.clear();
    for (auto& answer : waiting) answer();
}

void FakeHabitMemory::open(bool allowDownloads, std::function<void()> done) {
    journal.push_back(allowDownloads ? "memory.open downloads" : "memory.open");
    done();
}

// Unlike the searches, this leaves no journal entry.
void FakeHabitMemory::allPreferences(std::function<void(std::vector<tolva::Preference>)> done) { done(preferences); }

// A missing owner is written as a dash, so the entry keeps its three parts.
void FakeHabitMemory::indexHost(std::string host, std::optional<std::string> owner, std::string category) {
    journal.push_back("memory.index " + host + " " + owner.value_or("-") + " " + category);
}

// The limit is journalled but not applied: all of hosts comes back, even when it holds more. The
// unnamed threshold is ignored.
void FakeHabitMemory::searchHosts(std::string query, std::size_t limit, float,
                                  std::function<void(std::set<std::string>)> done) {
    journal.push_back("memory.searchHosts " + query + " " + std::to_string(limit));
    done(hosts);
}

void FakeHabitMemory::clearHosts() { journal.push_back("memory.clearHosts"); }

void FakeHabitMemory::searchKnowledge(std::string query, std::size_t limit, float,
                                      std::function<void(std::vector<std::string>)> done) {
    journal.push_back("memory.searchKnowledge " + query + " " + std::to_string(limit));
    done(knowledgeIDs);
}

void FakeHabitMemory::rememberPreference(tolva::Preference preference) {
    journal.push_back("memory.remember " + preference.text);
}

void FakeHabitMemory::forgetPreference(tolva::UUID id) { journal.push_back("memory.forget " + id.uuidString()); }

// Here the limit is applied: five neighbours with a limit of three become the first three, in the
// test's order.
void FakeHabitMemory::similarDecisions(const tolva::FlowFeatures&, std::string appName, std::size_t limit,
                                       std::function<void(std::vector<tolva::HabitNeighbour>)> done) {
    journal.push_back("memory.similar " + appName + " " + std::to_string(limit));
    auto found = neighbours;
    if (found.size() > limit) found.resize(limit);
    done(std::move(found));
}

void FakeHabitMemory::remember(tolva::DecisionRecord record, std::function<void()> done) {
    // The entry has to be built before the record is moved into the list below.
    journal.push_back("memory.decision " + record.host.value_or("-") + (record.blocked ? " blocked " : " allowed ") +
                      std::string(tolva::rawValue(record.source)));
    records.push_back(std::move(record));
    done();
}

// The records go at once even if the completion is held, so stats asked for in between already
// count zero.
void FakeHabitMemory::forgetAll(std::function<void()> done) {
    journal.push_back("memory.forgetAll");
    records.clear();
    if (holdCompletions) return held.push_back(std::move(done));
    done();
}

void FakeHabitMemory::stats(std::function<void(Stats)> done) {
    // Computed at the time of the call. A held completion delivers this snapshot, even if records
    // changes before its release.
    Stats found{.habits = tolva::ConceptHabits::build(records, now),
                .records = static_cast<std::int64_t>(records.size())};
    if (holdCompletions) return held.push_back([done = std::move(done), found = std::move(found)] { done(found); });
    done(std::move(found));
}

// Must not be used with a completion that asks again without end while holdCompletions is set, as
// the loop would not finish.
void FakeHabitMemory::releaseHeld() {
    // Completions may ask again; those are delivered too.
    while (!held.empty()) {
        // Moved out and erased before it runs, because a completion that appends to held may
        // relocate the elements.
        auto next = std::move(held.front());
        held.erase(held.begin());
        next();
    }
}

// Runs the real refresh whatever live says, unlike decide and learn.
void FakeAutopilot::refreshMemoryStats(std::function<void()> done) {
    journal.push_back("autopilot.stats");
    Autopilot::refreshMemoryStats(std::move(done));
}

Autopilot::Verdict FakeAutopilot::allowOnce() {
    return {.answer = tolva::PromptAnswer{.action = tolva::Action::allow,
                                          .lifetime = tolva::Lifetime::once(),
                                          .scope = tolva::RemoteMatcher::any()},
            .decision = {}};
}

// Tries three ways in order. While live, the real autopilot decides; otherwise a preset verdict
// answers at once and stays for the next flow; without one, the completion is parked in waiting
// until the test calls it.
void FakeAutopilot::decide(const tolva::FlowEvent& flow, std::function<void(Verdict)> done) {
    journal.push_back("autopilot.decide " + flow.remoteIP);
    if (live) return Autopilot::decide(flow, std::move(done));
    if (verdict) return done(*verdict);
    waiting.push_back(std::move(done));
}

// The source is not journalled; it matters only when the real autopilot learns too.
void FakeAutopilot::learn(const tolva::FlowEvent& flow, bool blocked, tolva::DecisionRecord::Source source) {
    journal.push_back(std::string(blocked ? "autopilot.learn blocked " : "autopilot.learn allowed ") + flow.remoteIP);
    if (live) Autopilot::learn(flow, blocked, source);
}

// Each look-up finds nothing, so the resolver never depends on the processes of the machine
// running the tests.
tolva::AgentProcessResolver::Lookups FakeAgentWatch::noProcessTree() {
    return {.parent = [](std::int32_t) { return std::optional<tolva::AgentProcessResolver::ProcessLink>(); },
            .arguments = [](std::int32_t) { return std::optional<std::vector<std::string>>(); },
            .version = [](std::int32_t) { return std::optional<std::int32_t>(); },
            .places = [](std::int32_t) { return std::optional<tolva::AgentProcessResolver::ProcessPlaces>(); }};
}

void FakeAgentWatch::observe(std::span<const tolva::FlowEvent> events) {
    journal.push_back("agents.observe " + std::to_string(events.size()));
    if (live) AgentWatch::observe(events);
}

// ---- Updates ----

void FakeAppUpdater::check(std::function<void()> done) {
    journal.push_back("updates.check");
    done();
}

// A request for the current mode is journalled too, but the signal is emitted only on a change.
void FakeAppUpdater::setMode(tolva::UpdateCheck::Mode mode) {
    journal.push_back(std::string("updates.mode ") + std::string(tolva::rawValue(mode)));
    if (mode == updateMode) return;
    updateMode = mode;
    Q_EMIT modeChanged();
}

void FakeAppUpdater::setChecking(bool value) {
    checking = value;
    Q_EMIT checkingChanged();
}

// Goes no further than downloading; the test plays the later states through setStatus.
void FakeAppUpdater::download(const tolva::AppRelease& release) {
    journal.push_back("updates.download " + release.version.description());
    setStatus({UpdateStatus::State::downloading});
}

void FakeAppUpdater::setStatus(UpdateStatus status) {
    current = std::move(status);
    Q_EMIT statusChanged();
}

// A check during another one only completes. Otherwise the status passes through checking to
// after, normally two signals. With holdChecks it stays at checking until the test moves it on,
// though done still runs.
void FakeGeoUpdater::check(std::function<void()> done) {
    journal.push_back("geo.check");
    if (current.state == Status::State::checking) return done();
    setStatus(Status::checking());
    if (!holdChecks) setStatus(after);
    done();
}

void FakeGeoUpdater::setStatus(Status status) {
    if (status == current) return;
    current = std::move(status);
    Q_EMIT statusChanged();
}

// ---- Threats, shields, parental ----

void FakeIntelService::start() { journal.push_back("intel.start"); }

// Judges by the address alone. One that is not listed is unknown, which is not the same as
// harmless.
tolva::ThreatAssessment FakeIntelService::assess(const std::optional<std::string>&, const std::string& ip) {
    return {.verdict = malicious.contains(ip) ? tolva::ThreatAssessment::Verdict::malicious
                                              : tolva::ThreatAssessment::Verdict::unknown};
}

// The score is the same for each host; only the level depends on unusual, so the two need not
// agree.
tolva::RiskReport FakeIntelService::riskReport(const HostSummary& summary) {
    return {.score = score,
            .level = unusual.contains(summary.ip) ? tolva::RiskReport::Level::high : tolva::RiskReport::Level::low};
}

// The smaller number keeps the range inside the vector: a limit of five with two findings returns
// two.
std::vector<Finding> FakeIntelService::findings(std::size_t limit) {
    return {flagged.begin(), flagged.begin() + static_cast<std::ptrdiff_t>(std::min(limit, flagged.size()))};
}

std::expected<void, std::string> FakeIntelService::setSafeBrowsingKey(const std::string& text) {
    journal.push_back("intel.key " + text);
    // A refusal leaves the earlier key and the status as they were and emits nothing.
    if (keyRefusal) return std::unexpected(*keyRefusal);
    // Empty text removes the key, so the stored flag turns false instead of counting an empty
    // string as a key.
    key = text.empty() ? std::nullopt : std::optional(text);
    current.safeBrowsingKeyStored = key.has_value();
    Q_EMIT statusChanged();
    return {};
}

// Switching on refreshes and then scans. Both complete inside the call, so the journal reads
// "intel.refresh", then "intel.scanApps". Switching off starts neither.
void FakeIntelService::setThreatDataEnabled(bool on) {
    switches.setThreatDataEnabled(on, threatListsOf(index));
    if (on) refresh([this] { scanApps({}); });
}

void FakeIntelService::setAutoBlockThreats(bool on) { switches.setAutoBlockThreats(on, threatListsOf(index)); }

void FakeIntelService::refresh(Done done) {
    journal.push_back("intel.refresh");
    if (done) done();
}

void FakeIntelService::scanApps(Done done) {
    journal.push_back("intel.scanApps");
    // The chain above passes an empty function, and calling one would throw.
    if (done) done();
}

void FakeIntelService::setStatus(Status status) {
    current = std::move(status);
    Q_EMIT statusChanged();
}

void FakeShieldService::start() { journal.push_back("shields.start"); }

// Before load has run, this encodes a default set, so the caller still receives an encoded set.
std::vector<std::uint8_t> FakeShieldService::currentShieldFile() const {
    return lists ? lists->encode() : tolva::ShieldSet().encode();
}

void FakeShieldService::load(tolva::ShieldSet set) {
    lists = std::move(set);
    Q_EMIT currentChanged();
}

void FakeBlockedPages::start() { journal.push_back("blockedPages.start"); }

void FakeBlockedPages::refreshBrowserState(std::function<void()> done) {
    journal.push_back("blockedPages.refreshBrowser");
    done();
}

// Reports success for whatever was typed, duplicates included, and stores nothing.
BlockedPagesService::AddResult FakeBlockedPages::add(std::string_view typed) {
    journal.push_back("blockedPages.add " + std::string(typed));
    return AddResult::added;
}

void FakeBlockedPages::remove(std::string_view key) { journal.push_back("blockedPages.remove " + std::string(key)); }

void FakeActivityManager::resume() { journal.push_back("activity.resume"); }

// The session's start is a default value and not the current time, and the end appears in the
// session but not in the journal.
void FakeActivityManager::start(tolva::ActivityProfile profile, std::optional<tolva::Date> end) {
    journal.push_back("activity.start " + std::string(tolva::rawValue(profile)));
    running = tolva::ActivitySession{.profile = profile, .start = {}, .end = end};
}

void FakeActivityManager::stop() {
    journal.push_back("activity.stop");
    running.reset();
}

// ---- Places, the LAN, capture, the service registry ----

void FakeProfileManager::start() { journal.push_back("profiles.start"); }

tolva::NetworkContext FakeProfileManager::currentNetworkAssessment() const {
    return {"wifi-home", tolva::NetworkContext::Kind::secured};
}

void FakeProfileManager::networkDidChange() { journal.push_back("profiles.networkDidChange"); }

// Trusting the network also withdraws the warning, and the signal is emitted even if there was
// none.
void FakeProfileManager::trustCurrentNetwork() {
    journal.push_back("profiles.trustCurrentNetwork");
    warn(std::nullopt);
}

void FakeProfileManager::warn(std::optional<tolva::WiFiWarning> next) {
    warning = std::move(next);
    Q_EMIT wifiWarningChanged();
}

void FakeProfileManager::openLocationSettings() { journal.push_back("profiles.openLocationSettings"); }

// Both fields are set before the first signal, so a listener to either one sees a matching pair.
void FakeProfileManager::see(bool wifiShown, std::optional<std::string> joined) {
    shown = wifiShown;
    ssid = std::move(joined);
    Q_EMIT locationAuthorizedChanged();
    Q_EMIT currentSSIDChanged();
}

void FakeCaptureWatch::start() {
    journal.push_back("capture.start");
    started = true;
}

}  // namespace sentora
