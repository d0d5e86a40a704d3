#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "foundation/URL.h"
#include "parental/ShieldService.h"
#include "shields/ShieldSet.h"
#include "system/DownloadFolder.h"

namespace tolva {
class HTTPClient;
}

namespace sentora {

class BackgroundWork;
class PeriodicLoop;
class Scheduler;

// The shields' block lists, kept in the user's cache folder: downloaded again once the oldest of
// the enabled shields' files is more than 20 hours old (checked hourly and after each change of
// the choices), read, parsed and hashed away from the GUI thread, and handed to the filter after
// each load. A download replaces a file only with a list that parses to at least one name; a
// sign-in page, an empty answer or one that is not UTF-8 keeps the last good file and names the
// failure. Of two loads that overlap, only the one begun last is installed. GUI thread only.
class ShieldListService final : public ShieldService {
public:
    static constexpr double staleAfter = 72'000;
    static constexpr double checkPeriod = 3'600;
    static constexpr auto userAgent = "Vigila/1.0 (parental controls lists)";
    static constexpr std::chrono::milliseconds timeout{60'000};
    // The largest list published is tens of megabytes; an answer beyond this is no list.
    static constexpr std::size_t maxBodyBytes = 256u << 20;

    // Where a source is fetched from.
    using AddressOf = std::function<std::optional<tolva::URL>(const tolva::ShieldSource&)>;

    struct Setup {
        // Without a cache folder or an HTTP client nothing is downloaded.
        std::optional<std::filesystem::path> cacheFolder;
        std::shared_ptr<tolva::HTTPClient> http;
        AddressOf addressOf = publishersAddress;
        // Runs the downloads (several at once) and the loads away from the GUI thread.
        BackgroundWork* background = nullptr;
        // The curated names shipped with the program, per shield.
        std::function<std::vector<std::string>(tolva::Shield)> curatedNames = [](tolva::Shield shield) {
            return tolva::Shields::curatedNames(shield);
        };
    };

    ShieldListService(RuleStore* rules, Scheduler& scheduler, Setup setup, QObject* parent = nullptr);
    ~ShieldListService() override;

    // The publisher's own address of the list.
    static std::optional<tolva::URL> publishersAddress(const tolva::ShieldSource& source);
    // Every list at "<base>/shields/<id>.txt", for tests and end-to-end runs.
    static AddressOf under(const std::string& base);
    // The list sources of these shields in their order, then the bypass guard's when one of them
    // activates it, each once.
    static std::vector<tolva::ShieldSource> sources(std::span<const tolva::Shield> shields);

    // ShieldService
    void start() override;
    std::vector<std::uint8_t> currentShieldFile() const override { return currentFile_; }
    const tolva::ShieldSet* current() const override { return &current_; }
    const StatusMap& status() const override { return status_; }
    bool updating() const override { return updating_; }
    const std::optional<std::string>& lastError() const override { return lastError_; }

    // A file of an enabled shield is missing, or the oldest of them is over `staleAfter` old.
    bool listsAreStale() const;
    // Downloads every source of the enabled shields, unless a run is on (that run then repeats
    // while the lists are still stale); `done` runs once this run has ended.
    void runUpdates(std::function<void()> done = {});

    std::int64_t generation() const { return generation_; }
    const DownloadFolder* cache() const { return cache_ ? &*cache_ : nullptr; }

private:
    struct Loaded;
    using Done = std::function<void()>;

    void choicesApplied() override;
    void update(Done done);
    void finishUpdate(std::vector<std::string> failed);
    void scheduleReload(std::set<std::string> failed);
    void install(std::int64_t generation, const std::vector<tolva::Shield>& shields,
                 const std::set<std::string>& failed, Loaded loaded);
    void setUpdating(bool updating);
    void setLastError(std::optional<std::string> error);

    Scheduler& scheduler_;
    Setup setup_;
    std::optional<DownloadFolder> cache_;
    StatusMap status_;
    bool updating_ = false;
    bool updateAgain_ = false;
    std::optional<std::string> lastError_;
    tolva::ShieldSet current_;
    std::vector<std::uint8_t> currentFile_;
    std::int64_t generation_ = 0;
    std::shared_ptr<PeriodicLoop> loop_;
    // Set when the service goes, so that work still running hands nothing back.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace sentora
