#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "service/ExtensionXPCServer.h"
#include "service/FilterServiceDelegate.h"
#include "support/FilterTestSupport.h"
#include "support/TestPaths.h"

namespace tolva {

// Reads private members, so its name and namespace have to match the friend that the server class
// declares.
class ExtensionXPCServerTestPeer {
public:
    static bool probeAnswered(const ExtensionXPCServer& server) {
        // Takes the server's own mutex, because the answer may be recorded on another thread while
        // a test polls.
        std::lock_guard lock(server.mutex_);
        return server.probeAnswered_;
    }
};

namespace testing {

// The provider as the link layer sees it: a health flag and a record of what reached it.
class RecordingDelegate final : public FilterServiceDelegate {
public:
    // Atomic because a test changes it while the server may be reading it for a registration.
    std::atomic<bool> healthy = true;
    // Not guarded by the mutex: set it while nothing else can be asking for a snapshot.
    std::vector<FlowEvent> flows;

    bool isHealthy() const override { return healthy; }
    FilterSettings currentSettings() const override { return {}; }
    std::vector<FlowEvent> openFlows() const override { return flows; }
    FilterStatus status() const override { return {.attributionGaps = {AttributionGap::noProcessEvents}}; }
    // Notes the number of rules and not their content, so a push of two reads "rules 2".
    void rulesDidChange(std::vector<Rule> rules) override { note("rules " + std::to_string(rules.size())); }
    void settingsDidChange(FilterSettings settings) override {
        note(std::string("settings killSwitch ") + (settings.killSwitch ? "on" : "off"));
    }
    void defaultActionDidChange(bool allow) override { note(allow ? "default allow" : "default deny"); }
    void shieldsDidChange(ShieldSet shields) override { note("shields " + std::to_string(shields.lists().size())); }
    ContentFilterConfiguration filterConfiguration() const override { return ContentFilterConfiguration::installed(); }
    void filterConfigurationDidChange(ContentFilterConfiguration configuration,
                                      std::move_only_function<void(std::optional<std::string>)> done) override {
        note(std::string("filter ") + (configuration.takesFlows() ? "on" : "off"));
        // Reports success before returning, so the caller must be ready for its callback to run
        // inside this call.
        done(std::nullopt);
    }
    void appDisconnected() override { note("app disconnected"); }

    // Copies under the lock, so a test can compare the list while the server's threads still add
    // to it.
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    void note(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex mutex_;
    std::vector<std::string> calls_;
};

// A server configuration in `folder`: the test program is the filter, filter-test-app the
// application.
inline ExtensionXPCServer::Configuration serverConfiguration(const TemporaryFolder& folder) {
    // Both requirements name an executable and the current user. The test program's own path comes
    // from the /proc/self/exe link, so the server's probe, made from this process, meets the
    // second one.
    return {
        .name = "test.tolva.filter",
        .socketPath = folder / "filter.sock",
        .applicationRequirement = platform::PeerRequirement(TOLVA_FILTER_TEST_APP, getuid()),
        .selfRequirement = platform::PeerRequirement(std::filesystem::read_symlink("/proc/self/exe"), getuid()),
    };
}

// filter-test-app connected to the socket of `configuration`, which this test program serves.
inline std::unique_ptr<ChildProcess> startApplication(const ExtensionXPCServer::Configuration& configuration) {
    // The second argument is this test program's path, the executable that is serving the socket.
    return std::make_unique<ChildProcess>(
        TOLVA_FILTER_TEST_APP,
        std::vector<std::string>{configuration.socketPath.string(), std::filesystem::read_symlink("/proc/self/exe")});
}

}  // namespace testing
}  // namespace tolva
