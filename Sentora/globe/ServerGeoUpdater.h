#pragma once

#include <QPointer>
#include <QSettings>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "globe/GeoUpdater.h"
#include "updates/UpdateServerConfig.h"

namespace tolva {
class HTTPClient;
}

namespace sentora {

class BackgroundWork;
class Scheduler;
struct GeoUpdateFailure;

// Keeps the city and network-owner databases current from the maker's server: a signed manifest
// names each database's month, and one newer than the database in use is downloaded, checked
// against the manifest, proven and installed, then handed to the resolver. Requests and installs
// run as background work, one after another; the status and the hand-over stay on the GUI
// thread.
class ServerGeoUpdater final : public GeoUpdater {
public:
    // One database kept current: its manifest entry, the file it is installed as, and its kind,
    // which names the resolver's slot and the proof it must pass.
    struct Database {
        std::string_view manifestKey;
        std::string_view fileName;
        std::string_view kind;
    };
    static constexpr std::array<Database, 2> databases = {
        {{"geo-city", "dbip-city-lite", "City"}, {"geo-asn", "dbip-asn-lite", "ASN"}}};
    static constexpr const char* lastCheckKey = "geoUpdates.lastCheck";

    struct Setup {
        // None, or one that is not filled in: no request is ever made.
        std::optional<tolva::UpdateServerConfig> server;
        std::shared_ptr<tolva::HTTPClient> http;
        std::string userAgent;
        BackgroundWork* background = nullptr;  // outlives the updater
        // Where downloaded databases are installed; none when the user has no data folder.
        std::optional<std::filesystem::path> supportFolder;
        std::unique_ptr<QSettings> defaults;
    };

    // `resolver` and `clock` outlive the updater.
    ServerGeoUpdater(tolva::MMDBGeoResolver& resolver, const Scheduler& clock, Setup setup, QObject* parent = nullptr);
    ~ServerGeoUpdater() override;

    // GeoUpdater
    std::optional<tolva::Date> lastCheck() const override { return lastCheck_; }
    Status status() const override { return status_; }
    void check(std::function<void()> done) override;

private:
    struct Run;

    void checkFrom(std::shared_ptr<Run> run, std::size_t row);
    void fail(const std::shared_ptr<Run>& run, const GeoUpdateFailure& failure);
    void finish(const std::shared_ptr<Run>& run, Status status);
    void setStatus(Status status);

    tolva::MMDBGeoResolver& resolver_;
    const Scheduler& clock_;
    Setup setup_;
    Status status_;
    std::optional<tolva::Date> lastCheck_;
};

}  // namespace sentora
