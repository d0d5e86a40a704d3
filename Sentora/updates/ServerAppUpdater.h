#pragma once

#include <QSettings>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "settings/AppUpdater.h"
#include "updates/UpdateServerConfig.h"

namespace tolva {
class HTTPClient;
}

namespace sentora {

class BackgroundWork;
class Scheduler;

// Asks the maker's server for its signed release and offers it when it is newer than this
// program; downloads the offered package, checks it against the signed digest, puts it in the
// user's Downloads folder and hands it to the desktop, whose package installer opens it. Nothing
// is ever installed here. Network transfers and file work run as background work; the status
// changes on the GUI thread.
class ServerAppUpdater final : public AppUpdater {
public:
    static constexpr const char* lastCheckKey = "appUpdateLastCheck";
    static constexpr const char* modeKey = "appUpdateMode";
    // A check shows `checking` at least this long, so the user sees it was made.
    static constexpr double minimumCheckingSeconds = 1.1;

    struct Setup {
        // None, one that is not filled in, or one without a usable release key: no check is made.
        std::optional<tolva::UpdateServerConfig> server;
        std::shared_ptr<tolva::HTTPClient> http;
        BackgroundWork* background = nullptr;  // outlives the updater
        std::unique_ptr<QSettings> defaults;
        tolva::AppVersion version;
        std::int64_t build = 0;
        // Where a download waits while it is checked, and where it goes once it passes (made
        // when missing); none: there is no Downloads folder.
        std::filesystem::path temporaryFolder;
        std::optional<std::filesystem::path> downloadsFolder;
        // Hands a downloaded package to the desktop; what it does with it is not examined.
        std::function<void(const std::filesystem::path&)> open;
    };

    // `scheduler` outlives the updater.
    ServerAppUpdater(Scheduler& scheduler, Setup setup, QObject* parent = nullptr);
    ~ServerAppUpdater() override;

    // The name a release's package takes in the Downloads folder.
    static std::string packageName(const tolva::AppVersion& version);

    // AppUpdater
    tolva::UpdateCheck::Mode mode() const override { return mode_; }
    void setMode(tolva::UpdateCheck::Mode mode) override;
    std::optional<tolva::Date> lastCheck() const override { return lastCheck_; }
    bool isChecking() const override { return status_.state == UpdateStatus::State::checking; }
    bool isConfigured() const override { return releaseKey().has_value(); }
    tolva::AppVersion runningVersion() const override { return setup_.version; }
    void check(std::function<void()> done) override;
    UpdateStatus status() const override { return status_; }
    void download(const tolva::AppRelease& release) override;

private:
    struct Answer;

    std::optional<std::vector<std::uint8_t>> releaseKey() const;
    void answered(const Answer& answer, const std::vector<std::uint8_t>& key);
    void setStatus(UpdateStatus status);
    void setLastCheck(tolva::Date when);

    Scheduler& scheduler_;
    Setup setup_;
    UpdateStatus status_;
    std::optional<tolva::Date> lastCheck_;
    tolva::UpdateCheck::Mode mode_ = tolva::UpdateCheck::Mode::automatic;
};

}  // namespace sentora
