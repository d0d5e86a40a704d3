/*
 * Follows camera and microphone sessions from first sight to the saved log. A look turns the
 * sensors' reading into a snapshot of described users, lets the tracker report what changed,
 * measures the traffic of live sessions and publishes the list if it differs. Two maps keyed by
 * session id support this: `baselines_` holds the byte counters to measure from, and `seen_` the
 * process that `quitApp` may signal. Both are set on a change and dropped at the end. Ended
 * sessions go to the front of `history_`, which is saved at once. There are no locks, so all calls
 * belong on one thread.
 */
#include "guards/CaptureWatch.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tuple>

#include "AtomicFile.h"
#include "Log.h"
#include "capture/CaptureMatcher.h"
#include "connections/ConnectionStore.h"
#include "foundation/Localization.h"
#include "json/JSON.h"
#include "scheduling/PeriodicLoop.h"

namespace sentora {
namespace {

// Localized at each use and not here, because this constant is built before main runs.
const std::string unidentified = "Vigila couldn't tell which app this is, so it changed nothing.";

}  // namespace

// `tracker_` is built from `setup_`, as the parameter has been moved from by then. This relies on
// `setup_` being declared before `tracker_` in the class.
CaptureWatch::CaptureWatch(Scheduler& scheduler, ConnectionStore* connections, Setup setup, QObject* parent)
    : QObject(parent),
      scheduler_(scheduler),
      connections_(connections),
      setup_(std::move(setup)),
      tracker_(setup_.ownPID) {
    // `look` calls the sensors without a null test, so there must be some.
    if (!setup_.sensors) setup_.sensors = std::make_unique<NoCaptureSensors>();
    setup_.sensors->whenChanged([weak = QPointer(this)] {
        if (weak) weak->look();
    });
    loadHistory();
}

CaptureWatch::~CaptureWatch() {
    // The loop is shared, so letting go of this pointer alone need not stop it.
    if (loop_) loop_->cancel();
}

void CaptureWatch::start() {
    // A second call does nothing, so two loops never look side by side.
    if (loop_) return;
    QPointer<CaptureWatch> weak(this);
    loop_ = PeriodicLoop::start(scheduler_, 0, lookPeriod, [weak] {
        if (weak) weak->look();
    });
}

std::optional<tolva::CaptureUser> CaptureWatch::describe(std::int32_t pid, const std::string& fallbackName,
                                                         std::unordered_map<std::int32_t, ProcessStamp>& stamps) {
    // Without a process source no stamp is recorded, so `quitApp` will refuse such a session.
    if (!setup_.processes) {
        return tolva::CaptureUser{.pid = pid,
                                  .name = fallbackName.empty() ? "pid " + std::to_string(pid) : fallbackName};
    }
    auto described = setup_.processes->describe(pid, fallbackName);
    if (!described) return std::nullopt;
    stamps[pid] = described->stamp;
    return std::move(described->user);
}

void CaptureWatch::look() {
    const auto reading = setup_.sensors->read();
    std::unordered_map<std::int32_t, ProcessStamp> stamps;
    // A known holder of the camera means it is on, whatever the flag says.
    tolva::CaptureSnapshot snapshot{.cameraOn = reading.cameraOn || !reading.cameraUsers.empty()};
    for (const auto pid : reading.cameraUsers) {
        if (auto user = describe(pid, "", stamps)) snapshot.cameraUsers.push_back(std::move(*user));
    }
    for (const auto& stream : reading.microphoneUsers) {
        // One program can hold several streams but is one user: streams of pids 40, 40 and 51 list
        // two users. The first stream supplies the fallback name.
        const bool listed = std::ranges::any_of(snapshot.micUsers, [&](const auto& u) { return u.pid == stream.pid; });
        if (listed) continue;
        if (auto user = describe(stream.pid, stream.application, stamps)) snapshot.micUsers.push_back(std::move(*user));
    }
    if (reading.frontmost) snapshot.frontmost = describe(*reading.frontmost, "", stamps);

    for (auto& change : tracker_.update(snapshot, scheduler_.now())) {
        auto& session = change.session;
        if (change.kind == tolva::CaptureChange::Kind::ended) {
            ended(std::move(session));
            continue;
        }
        // Done for a start and for any other change short of an end, since the baseline must
        // belong to the user the session has now.
        baselines_[session.id] = currentBytes(session.user);
        // Erased first, so that a session whose user has no stamp in this look does not keep an
        // earlier process for `quitApp` to signal.
        seen_.erase(session.id);
        if (session.user) {
            if (const auto stamp = stamps.find(session.user->pid); stamp != stamps.end()) {
                seen_[session.id] = {session.user->pid, stamp->second};
            }
        }
        if (change.kind == tolva::CaptureChange::Kind::started) {
            tolva::platform::logger("capture")->info("{} on: {}", tolva::rawValue(session.device),
                                                     session.user ? session.user->name : "unknown");
        }
    }
    // The figures are worked out on a copy and then handed to the tracker's own list by session
    // id, because `active_` is copied from that list.
    for (const auto& session : tracker_.active) {
        auto counted = session;
        updateTraffic(counted);
        tolva::CaptureTraffic::apply(session.id, counted.bytes, counted.destinations, tracker_.active);
    }
    // Compared after the traffic is applied, so list and figures change together and an unchanged
    // look emits nothing.
    if (tracker_.active != active_) {
        active_ = tracker_.active;
        Q_EMIT activeChanged();
    }
}

void CaptureWatch::ended(tolva::CaptureSession session) {
    // The last count must come before the baseline is erased, as `updateTraffic` does nothing
    // without one.
    updateTraffic(session);
    baselines_.erase(session.id);
    seen_.erase(session.id);
    history_.insert(history_.begin(), std::move(session));
    // The newest is in front, so the 201st session pushes out the oldest.
    if (history_.size() > historyLimit) history_.resize(historyLimit);
    saveHistory();
    Q_EMIT historyChanged();
}

CaptureWatch::Counters CaptureWatch::currentBytes(const std::optional<tolva::CaptureUser>& user) const {
    Counters counters;
    // Without a user or a store there are no counters, so nothing is attributed to the session.
    if (!user || !connections_) return counters;
    for (const auto& host : connections_->hosts()) {
        if (tolva::CaptureMatcher::isSameApp(*user, host.app)) counters[host.key] = {host.bytesIn, host.bytesOut};
    }
    return counters;
}

void CaptureWatch::updateTraffic(tolva::CaptureSession& session) const {
    const auto baseline = baselines_.find(session.id);
    // Without a baseline the session keeps the figures it already has.
    if (!connections_ || baseline == baselines_.end()) return;
    const auto growth = tolva::CaptureTraffic::group(baseline->second, currentBytes(session.user));
    // Summed before the list is cut, so the total can exceed the sum of the listed destinations.
    session.bytes = tolva::CaptureTraffic::total(growth);
    std::vector<std::pair<HostKey, tolva::CaptureBytes>> ranked(growth.begin(), growth.end());
    // The largest first; equals in a fixed order, so the log does not reshuffle them.
    std::ranges::sort(ranked, [](const auto& a, const auto& b) {
        // Both directions count alike: 300 in and 100 out ranks above 350 out alone.
        const auto left = a.second.in + a.second.out;
        const auto right = b.second.in + b.second.out;
        if (left != right) return left > right;
        return std::tie(a.first.remote, a.first.appKey) < std::tie(b.first.remote, b.first.appKey);
    });
    if (ranked.size() > destinationLimit) ranked.resize(destinationLimit);
    session.destinations.clear();
    for (const auto& [key, bytes] : ranked) session.destinations.push_back(destination(key, bytes));
}

tolva::CaptureDestination CaptureWatch::destination(const HostKey& key, const tolva::CaptureBytes& bytes) const {
    tolva::CaptureDestination destination{.name = key.remote, .bytes = bytes};
    const auto* host = connections_ ? connections_->host(key) : nullptr;
    // A host the store does not have is shown by its remote key alone, without company or country.
    if (!host) return destination;
    destination.name = host->title();
    destination.company = host->companyName();
    if (!destination.company && host->geo) destination.company = host->geo->asnOrg;
    if (host->geo) destination.country = host->geo->country;
    return destination;
}

GlobeArcs::CaptureByHost CaptureWatch::sessions() const {
    GlobeArcs::CaptureByHost capturing;
    if (!connections_) return capturing;
    for (const auto& session : active_) {
        if (!session.user) continue;
        for (const auto& host : connections_->hosts()) {
            if (!tolva::CaptureMatcher::isSameApp(*session.user, host.app)) continue;
            // Indexing creates the entry at first use. A camera and a microphone session of one
            // app meet in the same entry and set both flags.
            auto& devices = capturing[host.key];
            (session.device == tolva::CaptureDevice::camera ? devices.camera : devices.microphone) = true;
        }
    }
    return capturing;
}

std::vector<tolva::AppIdentity> CaptureWatch::identitiesOf(const tolva::CaptureSession& session) const {
    if (!session.user || !connections_) return {};
    std::vector<tolva::AppIdentity> apps;
    // An app appears here once for each of its hosts; the matcher gets the repeats too.
    for (const auto& host : connections_->hosts()) apps.push_back(host.app);
    return tolva::CaptureMatcher::match(*session.user, apps);
}

void CaptureWatch::revokePermission(const tolva::CaptureSession& session, CapturePermissions::Done done) {
    if (!session.user || !setup_.permissions) {
        done(tolva::localized(unidentified));
        return;
    }
    setup_.permissions->reset(session.device, *session.user, std::move(done));
}

std::optional<std::string> CaptureWatch::quitApp(const tolva::CaptureSession& session) {
    if (!session.user) return tolva::localized(unidentified);
    const auto seen = seen_.find(session.id);
    // The caller's copy may be older than the last look, so its missing end is not enough: the
    // session must also still be active and have a recorded process.
    const bool live = !session.end && seen != seen_.end() &&
                      std::ranges::any_of(active_, [&](const auto& each) { return each.id == session.id; });
    if (!live || !setup_.processes) {
        return tolva::localizedFormat(
            "%@ isn't using the camera or microphone now, so Vigila can't be sure which program to quit.",
            {session.user->name});
    }
    if (setup_.processes->quit(seen->second.pid, seen->second.stamp)) return std::nullopt;
    return tolva::localizedFormat("%@ didn't quit. It may be asking to save something.", {session.user->name});
}

void CaptureWatch::clearHistory() {
    const bool had = !history_.empty();
    history_.clear();
    // Saved even when the list was already empty, so the file is emptied too; the signal goes out
    // only if something was removed.
    saveHistory();
    if (had) Q_EMIT historyChanged();
}

// Replaces only the published lists. The tracker keeps its own sessions, and a later `look` puts
// those back in `active_`.
void CaptureWatch::showSamples(std::vector<tolva::CaptureSession> active, std::vector<tolva::CaptureSession> history) {
    active_ = std::move(active);
    history_ = std::move(history);
    Q_EMIT activeChanged();
    Q_EMIT historyChanged();
}

// A missing or unreadable file is an empty history; the next ended session writes a new one.
void CaptureWatch::loadHistory() {
    if (!setup_.historyFile) return;
    std::ifstream file(*setup_.historyFile, std::ios::binary);
    // A file that did not open yields no bytes, so it takes the same path as one that cannot be
    // decoded.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    if (auto sessions = tolva::JSON::decode<std::vector<tolva::CaptureSession>>(bytes)) {
        // Cutting from the back keeps the newest.
        if (sessions->size() > historyLimit) sessions->resize(historyLimit);
        history_ = std::move(*sessions);
    }
}

void CaptureWatch::saveHistory() const {
    if (!setup_.historyFile) return;
    const auto bytes = tolva::JSON::encode(history_);
    // Even an empty list encodes to some text, so no bytes means encoding failed, and the earlier
    // file is kept.
    if (bytes.empty()) return;
    std::error_code error;
    // The error is not examined, because a directory that could not be made shows up as a failed
    // write below, which is logged.
    std::filesystem::create_directories(setup_.historyFile->parent_path(), error);
    if (const auto written = tolva::platform::AtomicFile::write(*setup_.historyFile, bytes); !written) {
        tolva::platform::logger("capture")->warn("cannot write {}: {}", setup_.historyFile->string(),
                                                 written.error().message());
    }
}

}  // namespace sentora
