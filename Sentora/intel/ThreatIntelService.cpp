/*
 * Gathers threat data, known flaws of apps and Safe Browsing answers in inputs_, from which the
 * judge rates destinations. Downloads, cache reads and parsing go through offload: a job runs on
 * the worker thread with the shared Worker, and its result comes back to the GUI thread, which
 * applies it to the service's members. Changed inputs make the judge forget what it kept before a
 * signal tells listeners to ask again. The cache is loaded before the age check begins, and a scan
 * looks up one app at a time.
 */
#include "intel/ThreatIntelService.h"

#include <spdlog/spdlog.h>

#include <QPointer>
#include <QSettings>
#include <algorithm>
#include <atomic>

#include "Log.h"
#include "connections/ConnectionStore.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "foundation/ThreadSerialQueue.h"
#include "foundation/Unicode.h"
#include "hosts/HostInput.h"
#include "http/HTTPClient.h"
#include "intel/FeedRefresh.h"
#include "intel/IntelCache.h"
#include "locale/LocaleFormat.h"
#include "places/ClipboardWatch.h"
#include "scheduling/GuiQueue.h"
#include "scheduling/PeriodicLoop.h"
#include "shields/BrandCatalog.h"
#include "system/KeychainStore.h"
#include "system/SecretBackend.h"
#include "threats/NVD.h"
#include "threats/SafeBrowsing.h"

namespace sentora {
namespace {

const auto& log() {
    static const auto logger = tolva::platform::logger("intel");
    return logger;
}

std::string safeBrowsingFailure() { return tolva::localized("Safe Browsing check failed (is the API key valid?)"); }

// "Couldn't update: " and the names, joined as the user's language joins a list.
std::string failureText(const std::vector<std::string>& names) {
    // When the language gives no list form, the names are joined with commas: "A" and "B" become
    // "Couldn't update: A, B".
    const auto list = tolva::LocaleFormat::list(names, tolva::Locale::localization());
    const std::string joined = list ? *list : tolva::text::joined(names, ", ");
    return tolva::localizedFormat("Couldn't update: %@", {joined});
}

}  // namespace

// What the worker thread's jobs share. A job holds it, so it lives while one runs.
struct ThreatIntelService::Worker {
    // The constructor fills http, cache, endpoints and installedApps before the first job is
    // queued. From then on both threads only read these members, so they need no lock.
    std::shared_ptr<tolva::HTTPClient> http;
    std::optional<IntelCache> cache;
    IntelEndpoints endpoints;
    std::shared_ptr<InstalledApps> installedApps;
    // Set on the GUI thread and read on the worker thread, hence atomic.
    std::atomic<bool> stop{false};
    // The data last read, touched by the worker only: what a file that cannot be read keeps.
    std::shared_ptr<const ThreatData> latest;

    // The data, and copies of its lists for the filter settings to take over.
    struct Loaded {
        std::shared_ptr<const ThreatData> data;
        std::shared_ptr<ThreatListCopies> copies;
    };
    // Needs a cache: loadFromDisk tests for one itself, and refresh does so through canDownload.
    Loaded load() {
        // The old data stays alive while load takes parts from it, since latest is replaced only
        // after load returns.
        latest = std::make_shared<const ThreatData>(ThreatData::load(*cache, latest.get()));
        // The lists are copied here so that the GUI thread can move them on instead of copying
        // them.
        return {latest, std::make_shared<ThreatListCopies>(latest->lists, latest->lists)};
    }
};

// One look-up of the scan, with its query ready. The appKey is also the key under which the answer
// is stored in vulnerabilities.
struct ThreatIntelService::ScanItem {
    tolva::AppIdentity app;
    std::string appKey;
    InstalledApp installed;
    tolva::URL query;
};

// judge_ is handed inputs_ here and never again, so inputs_ must stay declared before it in the
// class.
ThreatIntelService::ThreatIntelService(Peers peers, Setup setup)
    : peers_(peers),
      gui_(std::move(setup.gui)),
      worker_(std::make_shared<Worker>()),
      queue_(std::make_unique<tolva::ThreadSerialQueue>()),
      secrets_(std::move(setup.secrets)),
      defaults_(std::move(setup.defaults)),
      switches_(peers.rules),
      judge_(inputs_, std::move(setup.calendar)) {
    worker_->http = std::move(setup.http);
    if (setup.cacheFolder) worker_->cache.emplace(*setup.cacheFolder);
    worker_->endpoints = std::move(setup.endpoints);
    worker_->installedApps = std::move(setup.installedApps);
    // Without secrets keychain_ stays null, which is what the key methods test. Settings are
    // needed only for the keychain, so the default ones are opened only in that case.
    if (secrets_) {
        if (!defaults_) defaults_ = std::make_unique<QSettings>();
        keychain_ = std::make_unique<KeychainStore>(*secrets_, *defaults_);
    }
}

ThreatIntelService::~ThreatIntelService() {
    if (loop_) loop_->cancel();
    scanStart_.cancel();
    scanPause_.cancel();
    // A download in flight finishes (or times out) before the worker is gone; nothing after it
    // starts.
    worker_->stop = true;
    // A job that still comes to run returns at the test of stop in offload. A result already
    // posted to the GUI queue finds its QPointer null and is dropped.
    queue_.reset();
}

// The job gets the Worker and must not touch the service, which belongs to the GUI thread. When
// the worker is stopping or the service is gone, `back` does not run, and neither does any `done`
// it carries.
template <class Job, class Back>
void ThreatIntelService::offload(Job job, Back back) {
    QPointer<ThreatIntelService> self(this);
    queue_->async([worker = worker_, gui = gui_, self, job = std::move(job), back = std::move(back)]() mutable {
        if (worker->stop) return;
        // The decltype only names the result type, so the job runs once. The shared pointer lets
        // the posted function be copied without copying the result, which is then moved out a
        // single time.
        auto result = std::make_shared<decltype(job(*worker))>(job(*worker));
        gui->post([self, back, result] {
            if (self) back(*self, std::move(*result));
        });
    });
}

bool ThreatIntelService::canDownload() const { return worker_->http && worker_->cache; }

DestinationJudge::Table ThreatIntelService::table() const {
    return {.hosts = peers_.connections.hosts(),
            .revision = peers_.connections.hostsRevision(),
            .clipboardChange = peers_.clipboard.lastChangeAt()};
}

// ---- Feeds ----

void ThreatIntelService::start() {
    if (started_) return;
    started_ = true;
    // Read before anything else so that status is right about the key from the start.
    keyStored_ = safeBrowsingKey().has_value();
    QPointer<ThreatIntelService> self(this);
    // The age check waits for the load: before it there are no feed dates, and needsRefresh would
    // ask for a download even when the cached files are fresh.
    loadFromDisk([self] {
        if (!self) return;
        // The age of the data is checked at once and then every hour; while threat data is off the
        // check contacts no one.
        self->loop_ = PeriodicLoop::start(self->peers_.scheduler, 0, checkPeriod, [self](PeriodicLoop::Done done) {
            if (self) self->checkAge(std::move(done));
        });
    });
    // The first scan does not wait for the load; scanApps itself tests whether threat data is on.
    scanStart_ = peers_.scheduler.after(scanDelay, [self] {
        if (self) self->scanApps({});
    });
}

// Runs `done` on each path, also when there is nothing to do, so the loop learns that this round
// is over.
void ThreatIntelService::checkAge(Done done) {
    if (!threatDataEnabled() || !inputs_.data->needsRefresh(peers_.scheduler.now())) {
        done();
        return;
    }
    refresh(std::move(done));
}

void ThreatIntelService::loadFromDisk(Done loaded) {
    // Without a cache `loaded` runs before this call returns; otherwise it runs later, from the
    // GUI queue.
    if (!worker_->cache) {
        if (loaded) loaded();
        return;
    }
    offload([](Worker& worker) { return worker.load(); },
            [loaded](ThreatIntelService& self, Worker::Loaded data) {
                self.applyData(std::move(data.data), std::move(*data.copies));
                if (loaded) loaded();
            });
}

// `fresh` must not be null, because status, checkAge and others read inputs_.data without a test.
// After the swap it holds the old data.
void ThreatIntelService::applyData(std::shared_ptr<const ThreatData> fresh, ThreatListCopies copies) {
    std::swap(inputs_.data, fresh);
    // The old index is large: it is let go on the worker thread, not here.
    queue_->async([old = std::move(fresh)] {});
    judgementsMoved();
    Q_EMIT statusChanged();
    // Turning threat data off empties the filter's lists, so a load that ends afterwards must not
    // fill them again.
    if (threatDataEnabled()) switches_.pushThreatLists(inputs_.data->lists, false, std::move(copies));
}

void ThreatIntelService::pushThreatLists(bool clear) { switches_.pushThreatLists(inputs_.data->lists, clear); }

void ThreatIntelService::refresh(Done done) {
    // A call during a running update does not wait for it: its `done` runs at once.
    if (updating_ || !canDownload()) {
        if (done) done();
        return;
    }
    updating_ = true;
    lastError_.reset();
    Q_EMIT statusChanged();
    using Result = std::pair<FeedRefresh::Failures, Worker::Loaded>;
    offload(
        [](Worker& worker) {
            // The load follows the downloads in the same job, so it reads the files they have just
            // written. It runs even when some feeds failed, to take in those that succeeded.
            auto failures = FeedRefresh(*worker.http, *worker.cache, worker.endpoints).run(worker.stop);
            return Result{std::move(failures), worker.load()};
        },
        [done](ThreatIntelService& self, Result result) {
            // The data goes in first, because finishRefresh logs the counts of the current index.
            self.applyData(std::move(result.second.data), std::move(*result.second.copies));
            self.finishRefresh(result.first);
            if (done) done();
        });
}

// Only sets an error; the old one was cleared when refresh began. The updating flag is down before
// the caller's `done` runs, so `done` may start another refresh.
void ThreatIntelService::finishRefresh(const std::vector<std::string>& failures) {
    if (!failures.empty()) lastError_ = failureText(failures);
    updating_ = false;
    const auto& index = inputs_.data->index;
    log()->info("threat intel updated: {} domains, {} IPs", index.domains.size(), index.addressCount());
    Q_EMIT statusChanged();
}

void ThreatIntelService::setThreatDataEnabled(bool on) {
    // The switch is set before the refresh because the scan that follows tests it. If the user
    // turns it off again meanwhile, scanApps returns without asking anything.
    switches_.setThreatDataEnabled(on, inputs_.data->lists);
    Q_EMIT statusChanged();
    if (!on) return;
    QPointer<ThreatIntelService> self(this);
    refresh([self] {
        if (self) self->scanApps({});
    });
}

void ThreatIntelService::setAutoBlockThreats(bool on) {
    switches_.setAutoBlockThreats(on, inputs_.data->lists);
    Q_EMIT statusChanged();
}

IntelService::Status ThreatIntelService::status() const {
    // Counted anew at each call. A part that has never been read counts as 0, just as an empty one
    // does.
    const auto& data = *inputs_.data;
    return {.domainCount = data.index.domains.size(),
            .addressCount = data.index.addressCount(),
            .torExitCount = data.torExits ? data.torExits->size() : 0,
            .proxyRangeCount = data.openProxies ? data.openProxies->ranges.ipv4Intervals().size() : 0,
            .exploitedCount = data.kev ? data.kev->size() : 0,
            .lastUpdate = data.lastUpdate(),
            .lastError = lastError_,
            .updating = updating_,
            .scanningApps = scanning_,
            .safeBrowsingKeyStored = keyStored_};
}

// ---- Judgements ----

void ThreatIntelService::judgementsMoved() {
    // Forget first: a listener may ask for a judgement while the signal is being delivered, and
    // must not get one made from the old inputs.
    judge_.forget();
    Q_EMIT judgementsChanged();
}

tolva::ThreatAssessment ThreatIntelService::assess(const std::optional<std::string>& name, const std::string& ip) {
    return judge_.assess(name, ip);
}

tolva::RiskReport ThreatIntelService::riskReport(const HostSummary& summary) {
    // The store's own row, as it is now: its report is kept while nothing behind it changes.
    const auto* live = peers_.connections.host(summary.key);
    // The caller's summary serves only when the store no longer has a row for that key.
    return judge_.riskReport(live ? *live : summary, table());
}

std::vector<Finding> ThreatIntelService::findings(std::size_t limit) {
    return judge_.findings(limit, table(), peers_.scheduler.uptime());
}

// Compares text, not parsed addresses: the address must be written as it is in the exit list.
bool ThreatIntelService::isTorExit(const std::string& ip) const {
    const auto& exits = inputs_.data->torExits;
    return exits && exits->contains(ip);
}

bool ThreatIntelService::isOpenProxy(const std::string& ip) const {
    const auto& proxies = inputs_.data->openProxies;
    return proxies && proxies->contains(ip);
}

// ---- Known flaws of apps ----

std::vector<AppVulns> ThreatIntelService::vulnerableApps() const {
    std::vector<AppVulns> apps;
    for (const auto& [key, vulns] : inputs_.vulnerabilities) {
        // Apps looked up without a flaw stay in the map, so that the scan can skip them while
        // their answer is fresh, but they are not shown.
        if (!vulns.cves.empty()) apps.push_back(vulns);
    }
    std::ranges::sort(apps, AppVulns::showsBefore);
    return apps;
}

void ThreatIntelService::setScanning(bool scanning) {
    if (scanning_ == scanning) return;
    scanning_ = scanning;
    Q_EMIT statusChanged();
}

// Starts a chain: the worker finds what installed each app, scanFound prepares the queries, then
// scanStep and scanAnswered take turns until the list ends. scanning_ stays true throughout, so a
// second call in that time only runs its `done`.
void ThreatIntelService::scanApps(Done done) {
    if (!threatDataEnabled() || scanning_ || !canDownload() || !worker_->installedApps) {
        if (done) done();
        return;
    }
    setScanning(true);
    // The apps seen so far; those that appear later wait for the next scan.
    std::vector<tolva::AppIdentity> apps;
    for (const auto& summary : peers_.connections.apps()) apps.push_back(summary.app);
    using Found = std::vector<std::optional<InstalledApp>>;
    offload([apps](Worker& worker) { return worker.installedApps->find(apps); },
            [apps, done](ThreatIntelService& self, Found found) { self.scanFound(apps, found, done); });
}

void ThreatIntelService::scanFound(const std::vector<tolva::AppIdentity>& apps,
                                   const std::vector<std::optional<InstalledApp>>& found, Done done) {
    auto items = std::make_shared<std::vector<ScanItem>>();
    // Answers belong to apps by position, so both lists are walked with one index, up to the end
    // of the shorter.
    for (std::size_t i = 0; i < apps.size() && i < found.size(); ++i) {
        // An app drops out when nothing installed it, when it has no product name for the look-up
        // or when no query can be built. If none is left, scanStep ends the scan at once.
        if (!found[i]) continue;
        const auto product = tolva::NVD::cpeProduct(found[i]->id, found[i]->version);
        if (!product) continue;
        auto query = tolva::NVD::queryURL(*product, worker_->endpoints.cveAPI);
        if (!query) continue;
        items->push_back({apps[i], apps[i].appKey(), *found[i], std::move(*query)});
    }
    scanStep(std::move(items), 0, std::move(done));
}

// Passes over apps with fresh answers, sends at most one look-up and returns; scanAnswered calls
// it again with the next index.
void ThreatIntelService::scanStep(ScanItems items, std::size_t next, Done done) {
    const auto now = peers_.scheduler.now();
    // Threat data turned off stops the scan: nothing more is asked.
    for (; next < items->size() && threatDataEnabled(); ++next) {
        const auto& item = (*items)[next];
        const auto known = inputs_.vulnerabilities.find(item.appKey);
        // An answer for the same version from 3 hours ago is 10,800 seconds old, below 86,400, so
        // the app is skipped. A new version is asked about whatever the age.
        if (known != inputs_.vulnerabilities.end() && known->second.version == item.installed.version &&
            now.secondsSince(known->second.checked) < flawsFreshFor) {
            continue;
        }
        using Records = std::optional<std::vector<tolva::CVERecord>>;
        offload(
            [query = item.query](Worker& worker) -> Records {
                const auto answer = worker.http->send(FeedRefresh::request(query));
                // No answer and any status but 200 give none, which scanAnswered treats as a
                // failed look-up, not as an app without flaws.
                if (!answer || answer->status != 200) return std::nullopt;
                return tolva::NVD::parseResponse(answer->body);
            },
            [items, next, done](ThreatIntelService& self, Records records) {
                self.scanAnswered(items, next, std::move(records), done);
            });
        return;
    }
    // Reached at the end of the list or when threat data is off. The flag falls before `done`
    // runs, so `done` may start a new scan.
    setScanning(false);
    if (done) done();
}

void ThreatIntelService::scanAnswered(ScanItems items, std::size_t at,
                                      std::optional<std::vector<tolva::CVERecord>> records, Done done) {
    // A failed look-up keeps what was known and costs no pause.
    if (!records) {
        scanStep(std::move(items), at + 1, std::move(done));
        return;
    }
    const auto& item = (*items)[at];
    // The catalogue as it is when the answer comes.
    const auto& kev = inputs_.data->kev;
    for (auto& record : *records) record.knownExploited = kev && kev->contains(record.id);
    AppVulns::order(*records);
    // Replaces the app's earlier entry, flaws of an older version included. The version and time
    // stored here are what scanStep compares next time.
    inputs_.vulnerabilities[item.appKey] = AppVulns{.appKey = item.appKey,
                                                    .app = item.app,
                                                    .bundleID = item.installed.id,
                                                    .version = item.installed.version,
                                                    .cves = std::move(*records),
                                                    .checked = peers_.scheduler.now()};
    Q_EMIT vulnerabilitiesChanged();
    judgementsMoved();
    QPointer<ThreatIntelService> self(this);
    // At 6.5 seconds a pause, at most about 9 look-ups go out in a minute, and 20 answered ones
    // take at least 130 seconds. The task is kept in scanPause_ so that the destructor can cancel
    // it.
    scanPause_ = peers_.scheduler.after(lookupPause, [self, items, at, done] {
        if (self) self->scanStep(items, at + 1, done);
    });
}

// ---- Safe Browsing ----

std::optional<std::string> ThreatIntelService::safeBrowsingKey() {
    if (!keychain_) return std::nullopt;
    // The single entry without an account matches the item that read, write and remove use below.
    const std::optional<std::string> accounts[] = {std::nullopt};
    keychain_->migrate(safeBrowsingService, accounts);
    const auto data = keychain_->read(safeBrowsingService, std::nullopt);
    if (!data) return std::nullopt;
    std::string key(data->begin(), data->end());
    // The keyring returns plain bytes; those that are not valid UTF-8 count as no key.
    if (!tolva::unicode::isValidUTF8(key)) return std::nullopt;
    return key;
}

std::expected<void, std::string> ThreatIntelService::setSafeBrowsingKey(const std::string& key) {
    if (!keychain_) return IntelService::setSafeBrowsingKey(key);
    // Starts as success, and only a failed write changes it.
    std::expected<void, std::string> outcome;
    if (key.empty()) {
        keychain_->remove(safeBrowsingService, std::nullopt);
    } else {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
        if (auto written = keychain_->write(safeBrowsingService, std::nullopt, bytes); !written) {
            outcome = std::unexpected(written.error().message);
        }
    }
    // The keyring is read back, so the flag follows what it really holds. Replacing one key with
    // another leaves the flag true and sends no signal.
    const bool stored = safeBrowsingKey().has_value();
    if (stored != keyStored_) {
        keyStored_ = stored;
        Q_EMIT statusChanged();
    }
    return outcome;
}

void ThreatIntelService::checkSafeBrowsing(Done done) {
    // Holds `done` by reference, so it is only for the early returns here; the worker's callback
    // carries its own copy.
    const auto finish = [&done] {
        if (done) done();
    };
    if (!threatDataEnabled() || !canDownload()) return finish();
    const auto key = safeBrowsingKey();
    if (!key) return finish();

    // A set, so hosts that normalize to the same name are asked about once.
    std::set<std::string> names;
    for (const auto& host : peers_.connections.hosts()) {
        const auto& name = host.name();
        if (!name) continue;
        auto normalized = tolva::HostInput::normalizedHost(*name);
        // Known companies' names are never sent.
        if (normalized.empty() || tolva::BrandCatalog::brandForHost(normalized) || sbChecked_.contains(normalized)) {
            continue;
        }
        names.insert(std::move(normalized));
    }
    if (names.empty()) return finish();
    // One request carries at most maxEntries names, in sorted order. The rest go out with later
    // calls, when sbChecked_ keeps out those already answered.
    auto carried = std::vector<std::string>(
        names.begin(),
        std::next(names.begin(), static_cast<std::ptrdiff_t>(std::min(names.size(), tolva::SafeBrowsing::maxEntries))));
    auto request = tolva::SafeBrowsing::lookup(*key, carried, worker_->endpoints.safeBrowsing);
    if (!request) return finish();
    request->headers.emplace_back("User-Agent", FeedRefresh::userAgent);
    // The request's address holds the key: only its place without the query is ever logged.
    log()->info("asking Safe Browsing about {} names at {}", carried.size(), request->url.withoutQuery());

    using Answer = std::optional<tolva::SafeBrowsing::Matches>;
    offload(
        [request = std::move(*request)](Worker& worker) -> Answer {
            const auto answer = worker.http->send(request);
            if (!answer || answer->status != 200) return std::nullopt;
            return tolva::SafeBrowsing::parseAnswer(answer->body);
        },
        [carried, done](ThreatIntelService& self, Answer matches) {
            // A refusal, a failure or an answer that is not one marks nothing as checked, so the
            // same names go out again next time.
            if (!matches) {
                // Shares lastError_ with the feeds, so this message stays until the next refresh
                // clears it.
                self.lastError_ = safeBrowsingFailure();
                Q_EMIT self.statusChanged();
            } else {
                // Every name sent is marked as checked, also those without a match; only matches
                // get an entry in the answers.
                self.sbChecked_.insert(carried.begin(), carried.end());
                for (auto& [host, types] : *matches) self.inputs_.safeBrowsing[host] = std::move(types);
                self.judgementsMoved();
            }
            if (done) done();
        });
}

}  // namespace sentora
