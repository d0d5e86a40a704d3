#pragma once

#include <QSettings>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/Calendar.h"
#include "intel/DestinationJudge.h"
#include "intel/InstalledApps.h"
#include "intel/IntelEndpoints.h"
#include "intel/IntelService.h"
#include "intel/ThreatSwitches.h"
#include "scheduling/Scheduler.h"
#include "system/SecretBackend.h"

namespace tolva {
class HTTPClient;
class ThreadSerialQueue;
}  // namespace tolva

namespace sentora {

class ClipboardWatch;
class ConnectionStore;
class GuiQueue;
class KeychainStore;
class PeriodicLoop;
class RuleStore;

// The application's threat intelligence: the cached feeds and the known-exploited catalogue, kept
// fresh by an hourly check while threat data is on; the threat lists pushed to the filter; the
// vulnerability scan of the apps seen; Safe Browsing look-ups with the user's own key; and the
// judgements of destinations made from all of it. Its members live on the GUI thread; downloads,
// reads of the cache and parsing run on a worker thread of its own and come back through the GUI
// queue, so the GUI thread only swaps in finished data.
class ThreatIntelService final : public IntelService {
public:
    // The keyring item of the user's Safe Browsing key.
    static constexpr auto safeBrowsingService = "com.brenmoor.tolva.safebrowsing";
    // How often the data's age is checked, and how soon after the start the apps are scanned.
    static constexpr double checkPeriod = 3'600;
    static constexpr double scanDelay = 20;
    // The CVE service allows a few requests a minute: the pause after each answered look-up.
    static constexpr double lookupPause = 6.5;
    // An app's flaws are looked up again after a day, or at once for a new version.
    static constexpr double flawsFreshFor = 86'400;

    // The services it reads and writes; each outlives it.
    struct Peers {
        RuleStore& rules;
        ConnectionStore& connections;
        ClipboardWatch& clipboard;
        Scheduler& scheduler;
    };
    // What it works with. Without a cache folder or an HTTP client nothing is downloaded and
    // nothing is sent; without secrets no key can be kept.
    struct Setup {
        std::optional<std::filesystem::path> cacheFolder;
        std::shared_ptr<tolva::HTTPClient> http;
        IntelEndpoints endpoints = IntelEndpoints::standard();
        std::shared_ptr<InstalledApps> installedApps;
        std::unique_ptr<SecretBackend> secrets;
        // Keeps the keyring's migration flags.
        std::unique_ptr<QSettings> defaults;
        std::shared_ptr<GuiQueue> gui;
        tolva::Calendar calendar = tolva::Calendar::current();
    };

    ThreatIntelService(Peers peers, Setup setup);
    ~ThreatIntelService() override;

    // IntelService
    void start() override;
    tolva::ThreatAssessment assess(const std::optional<std::string>& name, const std::string& ip) override;
    tolva::RiskReport riskReport(const HostSummary& summary) override;
    std::vector<Finding> findings(std::size_t limit) override;
    std::vector<AppVulns> vulnerableApps() const override;
    bool isTorExit(const std::string& ip) const override;
    bool isOpenProxy(const std::string& ip) const override;
    bool threatDataEnabled() const override { return switches_.threatDataEnabled(); }
    void setThreatDataEnabled(bool on) override;
    void setAutoBlockThreats(bool on) override;
    Status status() const override;
    void refresh(Done done) override;
    void scanApps(Done done) override;
    std::optional<std::string> safeBrowsingKey() override;
    std::expected<void, std::string> setSafeBrowsingKey(const std::string& key) override;
    void checkSafeBrowsing(Done done) override;

    // Reads the cache folder again (off the GUI thread); `loaded` runs once the data is in.
    void loadFromDisk(Done loaded = {});
    // Puts the current lists in the filter settings (empty ones when `clear`), sending them only
    // when they changed.
    void pushThreatLists(bool clear);

    const ThreatData& data() const { return *inputs_.data; }
    const std::map<std::string, AppVulns>& vulnerabilities() const { return inputs_.vulnerabilities; }
    const SafeBrowsingAnswers& safeBrowsingAnswers() const { return inputs_.safeBrowsing; }
    const std::unordered_set<std::string>& safeBrowsingChecked() const { return sbChecked_; }
    std::size_t assessmentCount() const { return judge_.assessmentCount(); }

private:
    struct Worker;
    struct ScanItem;
    using ScanItems = std::shared_ptr<const std::vector<ScanItem>>;

    bool canDownload() const;
    DestinationJudge::Table table() const;
    void applyData(std::shared_ptr<const ThreatData> fresh, ThreatListCopies copies);
    void finishRefresh(const std::vector<std::string>& failures);
    void checkAge(Done done);
    void setScanning(bool scanning);
    void scanFound(const std::vector<tolva::AppIdentity>& apps, const std::vector<std::optional<InstalledApp>>& found,
                   Done done);
    void scanStep(ScanItems items, std::size_t next, Done done);
    void scanAnswered(ScanItems items, std::size_t at, std::optional<std::vector<tolva::CVERecord>> records, Done done);
    void judgementsMoved();
    // Runs `job` on the worker thread, then `back` with its result on the GUI thread while this
    // service lives.
    template <class Job, class Back>
    void offload(Job job, Back back);

    Peers peers_;
    std::shared_ptr<GuiQueue> gui_;
    std::shared_ptr<Worker> worker_;
    std::unique_ptr<tolva::ThreadSerialQueue> queue_;
    std::unique_ptr<SecretBackend> secrets_;
    std::unique_ptr<QSettings> defaults_;
    std::unique_ptr<KeychainStore> keychain_;
    ThreatSwitches switches_;
    JudgeInputs inputs_;
    DestinationJudge judge_;

    bool started_ = false;
    bool updating_ = false;
    bool scanning_ = false;
    bool keyStored_ = false;
    std::optional<std::string> lastError_;
    std::unordered_set<std::string> sbChecked_;
    std::shared_ptr<PeriodicLoop> loop_;
    ScheduledTask scanStart_;
    ScheduledTask scanPause_;
};

}  // namespace sentora
