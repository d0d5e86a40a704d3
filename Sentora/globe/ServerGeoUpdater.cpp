/*
 * Runs one update check as a chain of background jobs whose results come back to the updater. A
 * check fetches the signed manifest, then walks the database table; each outdated entry starts a
 * download, and its callback swaps the resolver's database and resumes the walk at the next row. A
 * shared Run carries the client, key, manifest and installed months from step to step. Once a
 * manifest fetch has started, the chain ends in finish, directly or through fail, unless the
 * updater is gone; then only the caller's callback is run.
 */
#include "globe/ServerGeoUpdater.h"

#include <spdlog/spdlog.h>

#include <utility>

#include "Log.h"
#include "foundation/Base64.h"
#include "geo/GeoDatabaseInstall.h"
#include "geo/GeoUpdatePlan.h"
#include "geo/MMDBGeoResolver.h"
#include "geo/UpdateManifest.h"
#include "globe/GeoUpdateFailure.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/Scheduler.h"
#include "scheduling/StoredDate.h"
#include "updates/UpdateClient.h"

namespace sentora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Reader = std::shared_ptr<const tolva::MMDBReader>;

// Created at the first use and kept, so later calls reuse the same logger.
auto& log() {
    static const auto logger = tolva::platform::logger("geo-update");
    return logger;
}

// The manifest's verification key, when the server is configured and names a usable one.
std::optional<Bytes> verificationKey(const std::optional<tolva::UpdateServerConfig>& server) {
    if (!server || !server->isConfigured() || server->publicKey.empty()) return std::nullopt;
    return tolva::Base64::decode(server->publicKey);
}

// The signed manifest, fetched and verified; off the GUI thread.
std::expected<tolva::UpdateManifest, GeoUpdateFailure> fetchManifest(const tolva::UpdateClient& client,
                                                                     const Bytes& key) {
    const auto manifest = client.get("manifest.json");
    if (!manifest) return std::unexpected(GeoUpdateFailure::of(manifest.error()));
    const auto signature = client.get("manifest.sig");
    if (!signature) return std::unexpected(GeoUpdateFailure::of(signature.error()));
    // The signature is checked against the manifest's bytes as fetched, so both files must come
    // from the same publication.
    auto decoded = tolva::UpdateManifest::decode(*manifest, *signature, key);
    if (!decoded) return std::unexpected(GeoUpdateFailure::of(decoded.error()));
    return std::move(*decoded);
}

// One database downloaded, checked against its manifest entry and installed; off the GUI thread.
std::expected<Reader, GeoUpdateFailure> download(const tolva::UpdateClient& client,
                                                 const tolva::UpdateManifest::Resource& resource,
                                                 const std::filesystem::path& folder,
                                                 const ServerGeoUpdater::Database& database) {
    const auto file = client.get(resource.path);
    if (!file) return std::unexpected(GeoUpdateFailure::of(file.error()));
    // A file of the wrong size or digest never reaches the disk.
    if (!resource.verify(*file)) return std::unexpected(GeoUpdateFailure::checksum(resource.path));
    // Gives a reader on the installed database, which the caller hands to the resolver.
    auto installed = tolva::GeoDatabaseInstall::install(*file, folder, database.fileName, database.kind);
    if (!installed) return std::unexpected(GeoUpdateFailure::of(installed.error()));
    return std::move(*installed);
}

}  // namespace

// State of one check, kept alive by the callbacks that hold it, even past the updater. The
// background jobs take their own copies of what they need and leave this to the callbacks.
struct ServerGeoUpdater::Run {
    std::shared_ptr<const tolva::UpdateClient> client;
    Bytes key;
    tolva::UpdateManifest manifest;
    std::vector<std::string> months;  // of the databases installed, in order
    std::function<void()> done;
};

ServerGeoUpdater::ServerGeoUpdater(tolva::MMDBGeoResolver& resolver, const Scheduler& clock, Setup setup,
                                   QObject* parent)
    : GeoUpdater(&resolver, parent), resolver_(resolver), clock_(clock), setup_(std::move(setup)) {
    if (!setup_.defaults) setup_.defaults = std::make_unique<QSettings>();
    // The time of the last check carries over from earlier sessions.
    lastCheck_ = StoredDate::read(*setup_.defaults, lastCheckKey);
}

ServerGeoUpdater::~ServerGeoUpdater() = default;

void ServerGeoUpdater::check(std::function<void()> done) {
    // A call during a check does not join it: its callback runs at once, before the running check
    // has a result.
    if (status_.state == Status::State::checking) return done();
    auto key = verificationKey(setup_.server);
    if (!key) {
        // No check took place, so the last check time stays as it was; only finish writes it.
        setStatus(Status::notConfigured());
        return done();
    }
    setStatus(Status::checking());
    auto run = std::make_shared<Run>();
    run->client = std::make_shared<const tolva::UpdateClient>(*setup_.server, setup_.http, setup_.userAgent);
    run->key = std::move(*key);
    run->done = std::move(done);
    // The updater may be destroyed while the job runs. The callback then finds this null and
    // touches nothing of it, but still reports back to the caller.
    QPointer<ServerGeoUpdater> weak(this);
    setup_.background->run([client = run->client, key = run->key] { return fetchManifest(*client, key); },
                           [weak, run](const std::expected<tolva::UpdateManifest, GeoUpdateFailure>& manifest) {
                               if (!weak) return run->done();
                               if (!manifest) return weak->fail(run, manifest.error());
                               run->manifest = *manifest;
                               weak->checkFrom(run, 0);
                           });
}

// Starts at most one download per call and returns; the callback calls it again with the next row.
// If row 0 is outdated, its download ends in a call with row 1, and past the last row the check is
// finished.
void ServerGeoUpdater::checkFrom(std::shared_ptr<Run> run, std::size_t row) {
    for (; row < databases.size(); ++row) {
        const auto& database = databases[row];
        const auto found = run->manifest.resources.find(std::string(database.manifestKey));
        // A database the manifest does not name is skipped, not treated as a failure.
        if (found == run->manifest.resources.end()) continue;
        const auto& resource = found->second;
        const bool city = database.kind == "City";
        // Without a build date from the resolver there is nothing to compare, and the database is
        // downloaded whatever its month.
        const auto epoch = city ? resolver_.cityBuildEpoch() : resolver_.asnBuildEpoch();
        // A database in use is never replaced by one of the same month or older.
        if (epoch && !tolva::GeoUpdatePlan::needsUpdate(tolva::GeoUpdatePlan::monthKey(*epoch), resource.month)) {
            continue;
        }
        // Asked only once something has to be installed: without a folder, a check that finds
        // everything current still succeeds.
        if (!setup_.supportFolder) return fail(run, GeoUpdateFailure::noSupportFolder());
        QPointer<ServerGeoUpdater> weak(this);
        // The job owns copies of the resource and folder and a share of the client, so it can
        // outlast the updater and its setup.
        setup_.background->run(
            [client = run->client, resource, folder = *setup_.supportFolder, database] {
                return download(*client, resource, folder, database);
            },
            [weak, run, row, city, month = resource.month](const std::expected<Reader, GeoUpdateFailure>& reader) {
                if (!weak) return run->done();
                if (!reader) return weak->fail(run, reader.error());
                // Look-ups on other threads see the old database or the new one, never neither.
                weak->resolver_.replaceDatabases(city ? *reader : nullptr, city ? nullptr : *reader);
                // Recorded only after the swap, so a month listed here means the resolver already
                // has that database.
                run->months.push_back(month);
                weak->checkFrom(run, row + 1);
            });
        // The remaining rows now belong to the callback; going on here would start a second
        // download beside this one.
        return;
    }
    if (run->months.empty()) return finish(run, Status::upToDate());
    log()->info("country database updated to {}", run->months.front());
    // The city database comes first in the table, so its month is shown when both were replaced;
    // otherwise it is the month of the one that was.
    finish(run, Status::updated(run->months.front()));
}

// The log gets the detailed description, the status the message. Databases swapped in earlier in
// the same check stay in use.
void ServerGeoUpdater::fail(const std::shared_ptr<Run>& run, const GeoUpdateFailure& failure) {
    log()->error("country database update failed: {}", failure.description);
    finish(run, Status::failed(failure.message()));
}

void ServerGeoUpdater::finish(const std::shared_ptr<Run>& run, Status status) {
    const auto now = clock_.now();
    // Failed checks count as well: the time is stored whatever the outcome.
    StoredDate::write(*setup_.defaults, lastCheckKey, now);
    lastCheck_ = now;
    status_ = std::move(status);
    // Sent after both the time and the status are set, so a listener reads the two as they belong
    // together.
    Q_EMIT statusChanged();
    // A database already handed over must re-locate what is on screen, even when a later one
    // failed: the connections would otherwise keep places from a database no longer in use.
    if (!run->months.empty() && onSwap) onSwap();
    // Comes last, when the state is no longer checking, so the callback may start another check.
    run->done();
}

void ServerGeoUpdater::setStatus(Status status) {
    // Repeated checks without a configured server therefore signal once, not each time.
    if (status == status_) return;
    status_ = std::move(status);
    Q_EMIT statusChanged();
}

}  // namespace sentora
