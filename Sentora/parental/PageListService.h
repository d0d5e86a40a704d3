#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AppGroupContainer.h"
#include "parental/BlockedPagesService.h"
#include "scheduling/Scheduler.h"
#include "shields/BlockedPagesFile.h"
#include "updates/UpdateServerConfig.h"

namespace tolva {
class HTTPClient;
}

namespace sentora {

class BackgroundWork;

// The blocked pages: kept in the shared folder's file, which the browser extension's native host
// reads, and, when the maker's server is configured, uploaded there a moment after the last
// change (a burst of changes makes one upload), with the settings of private page look-ups
// fetched beside it. An upload that found no server, or the server failing, is tried again a
// minute later; a refusal is not. This system has no page filter for every app, so nothing
// beyond the browser enforces the list. GUI thread only.
class PageListService final : public BlockedPagesService {
public:
    static constexpr double syncDelay = 0.6;
    static constexpr double retryDelay = 60;
    static constexpr auto statusFileName = "safari-extension-status.json";

    struct Setup {
        tolva::platform::AppGroupContainer container = tolva::platform::AppGroupContainer::current();
        // The maker's server; none, or one still naming the placeholder host, is never contacted.
        std::optional<tolva::UpdateServerConfig> server;
        std::shared_ptr<tolva::HTTPClient> http;
        BackgroundWork* background = nullptr;
        // The native host's manifests, one a browser: the extension can talk to the host when one is there.
        std::vector<std::filesystem::path> hostManifests;
        // Keeps the tag of the list last uploaded ("urlFilterListTag").
        std::function<void(std::uint32_t)> storeTag = [](std::uint32_t) {};
    };

    PageListService(Scheduler& scheduler, Setup setup, QObject* parent = nullptr);
    ~PageListService() override;

    // BlockedPagesService
    bool hasPages() const override { return !file_.pages.empty(); }
    void start() override;
    void refreshBrowserState(std::function<void()> done) override;
    std::vector<tolva::BlockedPage> pages() const override;
    SyncState syncState() const override { return syncState_; }
    BrowserState browser() const override { return browser_; }
    AddResult add(std::string_view typed) override;
    void remove(std::string_view typed) override;

    const tolva::BlockedPagesFile& file() const { return file_; }
    // Uploads runs begun, for tests.
    int syncRuns() const { return syncRuns_; }

private:
    void save();
    void sync();
    void scheduleRetry();
    void setSyncState(SyncState state);

    Scheduler& scheduler_;
    Setup setup_;
    tolva::BlockedPagesFile file_;
    SyncState syncState_;
    BrowserState browser_;
    ScheduledTask pending_;
    int syncRuns_ = 0;
    // The sync begun last: an earlier one that ends later leaves the state alone.
    int generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sentora
