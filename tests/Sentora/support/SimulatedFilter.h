#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "LinkAddress.h"
#include "TolvaFilter/support/FilterTestSupport.h"
#include "foundation/UUID.h"
#include "link/LinkExtensionClient.h"
#include "link/TolvaIDs.h"
#include "scheduling/GuiQueue.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace sentora::testing {

// The filter daemon on its simulated source, with folders of the test's own, playing `flows` (a
// scenario's JSON); `prepare` fills its shared folder before it starts. The scenario's clock
// starts with the daemon: at once, or when `start` is called for one made to start later.
class SimulatedFilter {
public:
    enum class Start { now, later };

    explicit SimulatedFilter(const std::string& flows,
                             const std::function<void(const std::filesystem::path&)>& prepare = {},
                             Start when = Start::now)
        : flows_(flows),
          prepare_(prepare),
          socket_(*tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService(), folder_.path())) {
        if (when == Start::now) start();
    }

    void start() {
        if (!process_) launch();
    }

    // A scenario of one connection a second for `seconds`, to `address` (named `hostname`).
    static std::string opensEverySecond(const std::string& address, int seconds,
                                        const std::optional<std::string>& hostname = std::nullopt) {
        const std::string named = hostname ? R"(, "hostname": ")" + *hostname + R"(")" : "";
        std::string flows = "[";
        for (int second = 1; second <= seconds; ++second) {
            flows += (second > 1 ? "," : "") + std::string(R"({"at": )") + std::to_string(second) +
                     R"(, "open": {"id": ")" + tolva::UUID::random().uuidString() + R"(", "pid": 1, "host": ")" +
                     address + R"(", "port": 443)" + named + "}}";
        }
        return flows + "]";
    }

    const tolva::testing::TemporaryFolder& folder() const { return folder_; }
    tolva::testing::ChildProcess& process() { return *process_; }

    // The application's link to it, made as the running program makes it.
    std::function<std::unique_ptr<ExtensionClient>()> linkMaker(Scheduler& scheduler) const {
        return [this, &scheduler] {
            return std::make_unique<LinkExtensionClient>(
                LinkExtensionClient::Configuration{
                    .socketPath = socket_,
                    .filter = tolva::platform::PeerRequirement(TOLVA_FILTER_PROGRAM, getuid()),
                    .reconnectDelay = 0.2},
                scheduler, std::make_shared<QtGuiQueue>());
        };
    }

private:
    void launch() {
        if (prepare_) prepare_(folder_.path());
        tolva::testing::writeText(folder_ / "flows.json", flows_);
        const auto self = std::filesystem::read_symlink("/proc/self/exe");
        process_.emplace(
            TOLVA_FILTER_PROGRAM,
            std::vector<std::string>{"--application", self.string(), "--scenario", (folder_ / "flows.json").string()},
            std::vector<std::string>{"TOLVA_GROUP_DIR=" + folder_.path().string(),
                                     "TOLVA_LINK_DIR=" + folder_.path().string()});
    }

    tolva::testing::TemporaryFolder folder_;
    std::string flows_;
    std::function<void(const std::filesystem::path&)> prepare_;
    std::filesystem::path socket_;
    std::optional<tolva::testing::ChildProcess> process_;
};

}  // namespace sentora::testing
