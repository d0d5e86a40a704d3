/*
 * Brings the filter's stored state into force, publishes the engine that decisions read, ends
 * paused flows and takes the whole down again. Start-up goes from stored state to the
 * application's link, the event sink, the prompt timer, the resolver monitor and last the flow
 * source. Loading, whether it succeeds or fails, goes through rebuildEngine, which compiles copies
 * outside mutex_ and hands the result to publishInputs. Timeouts, a lost application and the stop
 * meet in resumeFlows, which turns an outcome into a verdict and an event. mutex_ is not
 * recursive, so a method that locks it must be called without it.
 */
#include "provider/FilterDataProvider.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <iterator>

#include "KernelFiles.h"
#include "Log.h"
#include "flow/LifetimeContext.h"
#include "flow/ProcessInfoProbe.h"
#include "foundation/Calendar.h"
#include "hosts/Categorizer.h"
#include "names/ResolverMonitor.h"
#include "provider/KnownStartsFile.h"
#include "provider/StoredStance.h"

namespace tolva {
namespace {

// Takes no lock and keeps no reference to the settings or shields: what the engine needs is copied
// into its inputs. The shields are first narrowed to those the settings select, so a change of
// that selection needs a new engine too.
std::shared_ptr<const RuleEngine> buildEngine(std::vector<Rule> rules, const FilterSettings& settings,
                                              const ShieldSet& shields,
                                              const std::shared_ptr<const Categorizer>& categorizer) {
    // Schedules are judged in the calendar of the moment, so a change of time zone counts from
    // the next rebuild.
    RuleEngine::Inputs inputs(Calendar::current(), categorizer,
                              std::make_shared<const ShieldSet>(shields.restricted(settings.shields)));
    inputs.rules = std::move(rules);
    inputs.allowPlatformBinariesByDefault = settings.allowPlatformBinaries;
    inputs.activeProfile = settings.activeProfile;
    inputs.ipBlocklist = settings.ipBlocklist;
    inputs.killSwitch = settings.killSwitch;
    inputs.securityLevel = settings.securityLevel;
    inputs.threatDomains = settings.threatDomains;
    inputs.threatIPs = settings.threatIPs;
    inputs.safariOnly = settings.safariOnly;
    inputs.agentBaselines = settings.agentBaselines;
    return std::make_shared<const RuleEngine>(std::move(inputs));
}

// The shield file's set, or the empty set when it is missing, unreadable, no plain file (a link
// or a FIFO that a member of the group put there) or malformed.
ShieldSet readShieldFile(const std::filesystem::path& file) {
    const auto bytes = platform::readUntrustedFile(file, FilterDataProvider::shieldFileLimit);
    if (!bytes) return {};
    return ShieldSet::decode(JSON::bytesOf(*bytes)).value_or(ShieldSet{});
}

// Makes the database file when it is missing, so that it is the group's to read and write (SQLite
// would make it 0644); its journal files take its modes. An existing file is left as it is.
// Whether it made the file.
bool makeSharedFile(const std::filesystem::path& file, mode_t mode) {
    // O_EXCL makes the check and the creation one step, so true is returned only to the caller
    // that really made the file. The umask cuts the mode given here, which is why fchmod sets it
    // again: 0660 under a umask of 022 would otherwise end as 0640.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) return false;  // there already, or it cannot be made: opening it says why
    ::fchmod(fd, mode);
    ::close(fd);
    return true;
}

}  // namespace

// The aliasing constructor pairs an empty owner with a real address: the pointer tests as true,
// its use count is 0, and dropping the last copy deletes nothing.
std::shared_ptr<const Categorizer> FilterDataProvider::sharedCategorizer() {
    // The process's categorizer lives as long as the process: shared without being owned.
    return std::shared_ptr<const Categorizer>(std::shared_ptr<const Categorizer>(), &Categorizer::shared());
}

// The constructor is private, so std::make_shared cannot reach it. The object must be owned by a
// shared_ptr before startFilter, whose callbacks rest on weak_from_this.
std::shared_ptr<FilterDataProvider> FilterDataProvider::make(Environment environment) {
    return std::shared_ptr<FilterDataProvider>(new FilterDataProvider(std::move(environment)));
}

// Members are initialised in the order the class declares them: environment_ comes first because
// the others read it rather than the moved-from parameter, and liveness_ comes before lifetimes_,
// whose function captures it. That capture is the shared pointer, not the provider.
FilterDataProvider::FilterDataProvider(Environment environment)
    : environment_(std::move(environment)),
      log_(platform::logger("filter")),
      identities_(environment_.identities ? environment_.identities : std::make_shared<UnknownIdentityResolver>()),
      agents_(environment_.agents ? environment_.agents : std::make_shared<NoAgentResolver>()),
      liveness_(std::make_shared<ProcessLiveness>(environment_.processes)),
      lifetimes_{[liveness = liveness_](std::int32_t pid, Date seenAt) { return liveness->isAlive(pid, seenAt); }},
      dns_(dnsCapacity, dnsMinimumLifetime, environment_.systemResolvers),
      batcher_(eventCapacity, eventFlushesPerSecond, environment_.batcherQueue, environment_.clock),
      work_(environment_.work),
      identityWork_(environment_.identityWorkers),
      inputs_(nullptr),
      shields_(std::make_shared<const ShieldSet>()) {
    // publishInputs asks for the lock. Publishing an engine without rules now means that a
    // decision made before the state is loaded finds a snapshot instead of the null that inputs_
    // starts with.
    std::lock_guard lock(mutex_);
    publishInputs(buildEngine({}, settings_, *shields_, environment_.categorizer));
}

FilterDataProvider::~FilterDataProvider() = default;

// ---- Start and stop ----

void FilterDataProvider::startFilter(FlowSource::Completion done) {
    identities_->prepare();
    // Runs before the server and the source start, so no push or flow can meet a half-loaded
    // state, and the engine may be rebuilt here without being on the work queue.
    loadState();

    auto server = ExtensionXPCServer::make(weak_from_this(), environment_.listenerQueue, environment_.server);
    {
        std::lock_guard lock(mutex_);
        server_ = server;
    }
    // Started only after server_ is set, so whatever the link calls back into already finds the
    // handle through server().
    server->start();

    // The sink's result says whether the batch counts as delivered. With a tap it is true even
    // when no application took the batch; without one it is whatever sending gave. The server is
    // held weakly, so the batcher does not keep it alive after the stop.
    batcher_.setSink([weakServer = std::weak_ptr(server), tap = environment_.eventTap](
                         const std::deque<FlowEvent>& batch, std::uint64_t lost) {
        // The batch comes as a deque, while the tap takes a span, which needs contiguous storage.
        const std::vector<FlowEvent> events(batch.begin(), batch.end());
        auto current = weakServer.lock();
        const bool sent = current && current->sendFlowEvents(events, lost);
        if (!tap) return sent;
        tap(events);
        return true;
    });

    // Deadlines are looked at once per tick, so a prompt can end up to about a second after its
    // own. The provider owns the timer, so a strong reference in the callback would form a cycle
    // and keep both alive.
    timer_ =
        std::make_unique<RepeatingTimer>(work_, environment_.clock, promptTick, promptTick, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->expirePrompts();
        });

    if (!environment_.systemResolverMonitor.empty()) {
        auto resolver =
            ResolverMonitor::start(environment_.systemResolverMonitor, [weak = weak_from_this()](const auto& mappings) {
                if (auto self = weak.lock()) self->learnSystemNames(mappings);
            });
        // A monitor that cannot start is no reason to stop: the filter goes on without the names
        // it would have reported.
        if (resolver) {
            resolver_ = std::move(*resolver);
        } else {
            log_->error("cannot follow the system resolver: {}", resolver.error());
        }
    }

    // The kept configuration is loaded before startSource, which goes by it. The source comes
    // last, when the engine, sink, timer and monitor are in place.
    loadContentFilter();
    startSource(std::move(done));
}

// Rules, settings and shields are gathered in locals and stored together under one lock at the
// end. An early return through failLoading therefore leaves none of them half replaced.
void FilterDataProvider::loadState() {
    auto location = environment_.databaseLocation();
    if (!location) return failLoading(location.error(), std::nullopt);
    // Must come before the open: afterwards the file exists either way, and a fresh database could
    // not be told from an old one.
    const bool madeNow = makeSharedFile(*location, sharedFileMode);
    auto opened = TolvaDatabase::open(*location);
    if (!opened) return failLoading(opened.error(), *location);
    auto db = std::move(*opened);
    const TolvaDatabase::Boot boot{ProcessInfoProbe::bootTime(environment_.processes), environment_.processes.bootID()};
    // The remembered starts must be in liveness_ before expireRules, which judges rules tied to a
    // process through lifetimes_ and so through liveness_. Without a boot ID there is nothing to
    // match the file against, and it is not read.
    if (boot.id) {
        liveness_->remember(KnownStartsFile::read(location->parent_path() / KnownStartsFile::fileName, *boot.id));
    }
    if (auto expired = db->expireRules(boot, lifetimes_); !expired) {
        return failLoading(expired.error(), *location);
    }
    auto rules = db->rules();
    if (!rules) return failLoading(rules.error(), *location);

    // Stored settings that cannot be read are not replaced by the defaults: those would turn
    // off the user's kill switch and mode unseen. The defaults with the stored stance apply until
    // the application pushes its settings, and the filter reports itself unhealthy meanwhile.
    FilterSettings settings;
    bool settingsRead = true;
    if (auto stored = db->filterSettings()) {
        settings = std::move(*stored);
        // A database made now replaces one that was lost: the stance outlives it, and goes into
        // the new one so that the application shows what is in force.
        if (madeNow && restoreStance(settings, *location)) {
            // A failed save is only logged: the restored stance is already in `settings` and
            // applies to this run.
            if (auto saved = db->saveFilterSettings(settings); !saved) {
                log_->error("keep the stance in the new database: {}", saved.error().message);
            }
        }
        // Brings the stance file in line with the settings just read. The other branch does not
        // write it, since that could replace the kept stance with defaults.
        writeStance(settings, *location);
    } else {
        log_->error("settings load failed: {}", stored.error().message);
        settingsRead = false;
        restoreStance(settings, *location);
    }

    // Removes them from the loaded list only; this line deletes nothing from the database.
    std::erase_if(*rules, [](const Rule& rule) { return rule.lifetime.kind() == Lifetime::Kind::once; });
    const auto shields = std::make_shared<const ShieldSet>(readShieldFile(location->parent_path() / shieldFileName));
    // Counted before the rules are moved away below.
    const auto count = rules->size();
    {
        std::lock_guard lock(mutex_);
        db_ = std::move(db);
        persistedRules_ = std::move(*rules);
        settings_ = std::move(settings);
        shields_ = shields;
        // Unreadable settings leave the filter unhealthy even though the stored rules and shields
        // are in force.
        healthy_ = settingsRead;
    }
    // Both calls lock mutex_ themselves, so the block above has to end first; both also read
    // persistedRules_, which it has just filled.
    rebuildEngine();
    keepProcessStarts();
    log_->info("loaded {} rules", count);
}

// Leaves the rule lists and db_ untouched, so when loading fails at start the engine is built
// without rules and database() gives null. `location` is empty when not even the path could be
// found, and then no stance can be looked for.
void FilterDataProvider::failLoading(const DatabaseError& error, const std::optional<std::filesystem::path>& location) {
    log_->error("rule load failed: {}", error.message);
    // Nobody is asked; the stance the user last set holds (allowing everything when none was kept).
    FilterSettings settings;
    if (location) restoreStance(settings, *location);
    // Set after the stance is applied, so that it holds whatever the stance contains.
    settings.promptsEnabled = false;
    {
        std::lock_guard lock(mutex_);
        healthy_ = false;
        settings_ = std::move(settings);
    }
    rebuildEngine();
}

// False covers both a missing and an unreadable file, and `settings` is then unchanged. Only a
// file that exists is logged as an error; the exists overload with an error code does not throw,
// and a failed check counts as no file.
bool FilterDataProvider::restoreStance(FilterSettings& settings, const std::filesystem::path& database) {
    const auto file = database.parent_path() / StoredStance::fileName;
    const auto stance = StoredStance::read(file);
    if (!stance) {
        // None was kept yet, or it cannot be told: the defaults hold, and the second is said.
        if (std::error_code error; std::filesystem::exists(file, error)) {
            log_->error("the stance in {} cannot be read: the defaults hold", file.string());
        }
        return false;
    }
    stance->applyTo(settings);
    log_->warn("keeping the stored stance: {}, default {}, kill switch {}",
               stance->enforcing ? "enforcing" : "not enforcing", stance->defaultAllow ? "allow" : "deny",
               stance->killSwitch ? "on" : "off");
    return true;
}

// Copies the rules tied to a process under the lock, then judges them and writes the file without
// it, so that decisions and the link are not held up by the process table or the disk.
void FilterDataProvider::keepProcessStarts() {
    std::vector<Rule> tied;
    {
        std::lock_guard lock(mutex_);
        for (const auto* rules : {&persistedRules_, &provisionalRules_}) {
            std::ranges::copy_if(*rules, std::back_inserter(tied),
                                 [](const Rule& rule) { return rule.lifetime.pid().has_value(); });
        }
    }
    const auto bootID = environment_.processes.bootID();
    auto location = environment_.databaseLocation();
    // Without a boot ID or a path nothing is written, and a file from before stays as it is.
    if (!bootID || !location) return;
    // Judged now, close to their making, while the wall clock still agrees with their creation.
    std::erase_if(tied, [this](const Rule& rule) { return isExpired(rule, lifetimes_); });
    std::vector<ProcessLiveness::KnownStart> kept;
    // Read after the judging above, which goes through liveness_, so that starts recorded by it
    // are included.
    const auto known = liveness_->knownStarts();
    for (const auto& rule : tied) {
        // Both the pid and the moment must match. For a rule on pid 812 created at T, a start of
        // 812 seen at another moment is passed over, so a reused pid does not lend its start to an
        // older rule.
        const auto start = std::ranges::find_if(known, [&](const ProcessLiveness::KnownStart& candidate) {
            return candidate.pid == *rule.lifetime.pid() && candidate.seenAt == rule.createdAt;
        });
        if (start != known.end()) kept.push_back(*start);
    }
    const auto file = location->parent_path() / KnownStartsFile::fileName;
    // An empty list is written too, so the starts of rules that have ended are not carried on.
    if (auto written = KnownStartsFile::write(file, *bootID, kept, sharedFileMode); !written) {
        log_->error("persist process starts: {}", written.error().message());
    }
}

void FilterDataProvider::writeStance(const FilterSettings& settings, const std::filesystem::path& database) {
    const auto file = database.parent_path() / StoredStance::fileName;
    if (auto written = StoredStance::of(settings).write(file, sharedFileMode); !written) {
        log_->error("persist stance: {}", written.error().message());
    }
}

// The timer goes first so that it queues no more expiries. The drain then runs on the work queue,
// the only place prompts_ and stopped_ may be touched, and the caller waits for it before the
// server is stopped.
void FilterDataProvider::stopFilter(int reason, std::move_only_function<void()> done) {
    log_->info("stopFilter reason {}", reason);
    if (timer_) timer_->cancel();
    work_.sync([this] {
        stopped_ = true;
        resumeFlows(prompts_.drainAll(), Outcome::defaultAction, std::nullopt);
    });
    std::shared_ptr<ExtensionXPCServer> server;
    {
        std::lock_guard lock(mutex_);
        // Taken out under the lock but stopped outside it, since the link's callbacks, such as
        // isHealthy, lock mutex_ too. A second stop finds null and skips the server.
        server = std::exchange(server_, nullptr);
    }
    if (server) server->stop();
    done();
}

// ---- The engine ----

void FilterDataProvider::rebuildEngine() {
    // Works in three steps: copy under the lock, compile without it, publish under it again. Two
    // rebuilds at once could publish the older engine last, which is why this is confined to the
    // work queue.
    std::vector<Rule> rules;
    FilterSettings settings;
    std::shared_ptr<const ShieldSet> shields;
    {
        std::lock_guard lock(mutex_);
        rules = persistedRules_;
        rules.insert(rules.end(), provisionalRules_.begin(), provisionalRules_.end());
        settings = settings_;
        shields = shields_;
    }
    auto engine = buildEngine(std::move(rules), settings, *shields, environment_.categorizer);
    std::lock_guard lock(mutex_);
    publishInputs(std::move(engine));
}

// The generation skips 0 when it wraps: after 4294967295 the next one is 1. The source is told
// while mutex_ is held, so decisionsChanged must not call back into a method that locks it.
void FilterDataProvider::publishInputs(std::shared_ptr<const RuleEngine> engine) {
    // Before any decision of the new inputs: what the source answers from earlier ones stops.
    if (++generation_ == 0) ++generation_;
    environment_.source.decisionsChanged(generation_);
    inputs_.publish(std::make_shared<const DecisionInputs>(DecisionInputs{
        .engine = std::move(engine),
        .enforcing = settings_.enforcing,
        .promptsEnabled = settings_.promptsEnabled,
        .defaultAllow = settings_.defaultAllow,
        .promptDeadline = settings_.promptDeadline,
        .inspection = settings_.inspection,
        .generation = generation_,
    }));
}

// ---- Prompts ending without an answer ----

void FilterDataProvider::expirePrompts() {
    // On most ticks nothing has expired, and resumeFlows returns at once for an empty list.
    auto expiry = prompts_.expire(environment_.clock.now());
    if (!expiry.timedOut.empty()) log_->info("{} prompt(s) timed out", expiry.timedOut.size());
    resumeFlows(std::move(expiry.handles), Outcome::defaultAction, std::nullopt);
}

void FilterDataProvider::appDisconnected() {
    // prompts_ belongs to the work queue, so the drain is queued there. The strong reference keeps
    // the provider alive until it has run.
    work_.async([self = shared_from_this()] {
        self->resumeFlows(self->prompts_.drainAll(), Outcome::defaultAction, std::nullopt);
    });
}

// The default action is read at the moment of resuming, not at the pause, so a change of the
// setting in between counts. The switches are copied out because allowFlow may lock mutex_ itself,
// so the lock cannot be held over the loop.
void FilterDataProvider::resumeFlows(std::vector<PausedFlow> flows, Outcome outcome, std::optional<UUID> ruleID) {
    if (flows.empty()) return;
    bool allow = outcome == Outcome::allow;
    bool defaultAllow = true;
    InspectionSettings switches;
    {
        std::lock_guard lock(mutex_);
        defaultAllow = settings_.defaultAllow;
        if (outcome == Outcome::defaultAction) allow = defaultAllow;
        switches = settings_.inspection;
    }
    for (auto& paused : flows) {
        FlowEvent event = paused.event;
        // A source that could hold the flow no longer has let it go with the default action:
        // that is what happened, whatever the answer.
        const bool released = paused.flow->releasedBySource();
        // For example, with a default of allow and an answer of deny, a flow its source already
        // released is recorded as allowed and without a rule ID, while one still held is dropped
        // under the rule.
        const bool allowed = released ? defaultAllow : allow;
        event.verdict = allowed ? Action::allow : Action::deny;
        event.matchedRuleID = released ? std::nullopt : ruleID;
        if (allowed) {
            paused.flow->resume(allowFlow(std::move(event), switches));
        } else {
            // A blocked flow is reported here and never enters the tracker; an allowed one is
            // tracked and reported within allowFlow.
            event.kind = FlowEvent::Kind::blocked;
            batcher_.add(std::move(event));
            paused.flow->resume(NewFlowVerdict::drop());
        }
    }
}

NewFlowVerdict FilterDataProvider::allowFlow(FlowEvent&& event, const InspectionSettings& switches) {
    const auto plan = FlowInspectionTracker::plan(event, switches);
    NewFlowVerdict verdict = NewFlowVerdict::allow();
    if (plan.inboundDNS || plan.outbound) {
        // A direction that is not read gets a peek size of 0: a plan for inbound DNS alone asks
        // for 4096 bytes inbound and none outbound.
        verdict = NewFlowVerdict::filterData(plan.inboundDNS, plan.inboundDNS ? 4096 : 0, plan.outbound,
                                             plan.outbound ? FlowInspectionTracker::peekSize : 0);
    }
    // Tracking starts before the verdict is returned, so the state is there when the first
    // outbound bytes arrive, and before the event is moved on below. Inbound DNS alone needs no
    // such state.
    if (plan.outbound) {
        std::lock_guard lock(mutex_);
        inspection_.track(event);
    }
    return recordAllowed(std::move(event), verdict);
}

NewFlowVerdict FilterDataProvider::recordAllowed(FlowEvent&& event, NewFlowVerdict verdict) {
    verdict.shouldReport = true;
    verdict.statisticsReportFrequency = NewFlowVerdict::ReportFrequency::medium;
    // The tracker must see the event before it is moved into the batcher.
    tracker_.record(event);
    batcher_.add(std::move(event));
    return verdict;
}

// ---- What the link reads ----

bool FilterDataProvider::isHealthy() const {
    std::lock_guard lock(mutex_);
    return healthy_;
}

// Returns a copy, since a reference would outlive the lock.
FilterSettings FilterDataProvider::currentSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::vector<FlowEvent> FilterDataProvider::openFlows() const { return tracker_.openEvents(); }

FilterStatus FilterDataProvider::status() const {
    FilterStatus status{.attributionGaps = environment_.attributionGaps};
    // A source without counters leaves verdictCache unset, which keeps having no cache apart from
    // a cache with no hits yet.
    if (const auto cache = environment_.source.cacheCounters()) {
        status.verdictCache = VerdictCacheStatus{
            .hits = cache->hits, .misses = cache->misses, .entries = cache->entries, .memoryBytes = cache->memoryBytes};
    }
    return status;
}

// False before the server is made and after the stop, when the handle is null.
bool FilterDataProvider::applicationIsRegistered() const {
    auto current = server();
    return current && current->hasClient();
}

// Hands out an owning copy, so the server stays alive for the caller even if stopFilter clears
// server_ meanwhile.
std::shared_ptr<ExtensionXPCServer> FilterDataProvider::server() const {
    std::lock_guard lock(mutex_);
    return server_;
}

// Null until loadState has got through, so callers must check it.
std::shared_ptr<TolvaDatabase> FilterDataProvider::database() const {
    std::lock_guard lock(mutex_);
    return db_;
}

}  // namespace tolva
