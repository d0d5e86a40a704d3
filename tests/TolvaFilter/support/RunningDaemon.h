#pragma once

// The real daemon in the client namespace of a namespace pair, with filter-test-app as the
// application, and the fixture of the tests that run it (also under the unit's confinement,
// with TOLVA_TEST_CONFINED set).

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LinkAddress.h"
#include "flow/FlowEvent.h"
#include "json/JSON.h"
#include "link/TolvaIDs.h"
#include "prompts/PromptAnswer.h"
#include "support/ClientNamespaceTest.h"
#include "support/FilterTestSupport.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace tolva::testing {

// How a daemon is started: its shared folder and socket folder, options beyond the test's own,
// and programs that start it (a confinement, a mount namespace of its own).
struct DaemonRun {
    std::filesystem::path groupDir;
    std::filesystem::path linkDir;
    std::vector<std::string> options;
    std::vector<std::string> launcher;
    bool bpf = false;  // attribution and datagram matching by BPF programs
};

// The daemon run by `ip netns exec` in the client namespace of `pair`, and the application
// connected to it.
class RunningDaemon {
public:
    enum class Start { filtering, refused };

    RunningDaemon(NamespacePair& pair, const TemporaryFolder& folder)
        : RunningDaemon(pair, {.groupDir = folder.path(), .linkDir = folder.path()}) {}

    // With `Start::refused` it does not wait for the daemon to filter: wait() gives its exit.
    RunningDaemon(NamespacePair& pair, DaemonRun run, Start start = Start::filtering) : run_(std::move(run)) {
        auto arguments = run_.launcher;
        for (const auto* argument : {"/usr/bin/ip", "netns", "exec"}) arguments.emplace_back(argument);
        arguments.push_back(pair.clientName());
        if (confined()) {
            // As the service manager would run it (as far as that can be had without one).
            for (const auto* argument : {TOLVA_FILTER_CONFINED, TOLVA_FILTER_UNIT}) arguments.emplace_back(argument);
            arguments.push_back(run_.groupDir.string());
            arguments.push_back(run_.linkDir.string());
            arguments.emplace_back("--");
        }
        for (const auto* argument : {TOLVA_FILTER_PROGRAM, "--application", TOLVA_FILTER_TEST_APP}) {
            arguments.emplace_back(argument);
        }
        if (!run_.bpf) arguments.emplace_back("--no-bpf");
        arguments.insert(arguments.end(), run_.options.begin(), run_.options.end());
        const auto program = arguments.front();
        arguments.erase(arguments.begin());
        daemon_ = std::make_unique<ChildProcess>(program, std::move(arguments),
                                                 std::vector<std::string>{"TOLVA_GROUP_DIR=" + run_.groupDir.string(),
                                                                          "TOLVA_LINK_DIR=" + run_.linkDir.string()});
        if (start == Start::filtering) {
            EXPECT_TRUE(daemon_->waitForError("filtering new flows")) << daemon_->errorText();
        }
    }

    // Whether the daemons run under the unit's confinement (TOLVA_TEST_CONFINED set).
    static bool confined() {
        const char* value = std::getenv("TOLVA_TEST_CONFINED");
        return value && *value;
    }

    ChildProcess& daemon() { return *daemon_; }
    ChildProcess& app() { return *app_; }

    // The filter's socket, where the application connects.
    std::filesystem::path socket() const {
        return *platform::LinkAddress::forService(TolvaIDs::filterMachService(), run_.linkDir);
    }

    // Starts the application (with `environment` added to the test's) and registers it; false
    // when the daemon does not take it.
    bool connectApplication(std::vector<std::string> environment = {}) {
        return registration(std::move(environment)) == "registered 1";
    }
    // The same, with what the registration got: "registered 1" (healthy), "registered 0"
    // (unhealthy), or "invalidated" (refused).
    std::optional<std::string> registration(std::vector<std::string> environment = {}) {
        app_ = std::make_unique<ChildProcess>(TOLVA_FILTER_TEST_APP,
                                              std::vector<std::string>{socket().string(), TOLVA_FILTER_PROGRAM},
                                              std::move(environment));
        appSeen_ = 0;
        app_->send("register");
        return app_->waitForOutput({"registered", "invalidated"}, &appSeen_);
    }
    // Sends a command and waits for the application's reply to it.
    std::optional<std::string> command(const std::string& line, std::string_view reply) {
        app_->send(line);
        return app_->waitForOutput(reply, &appSeen_);
    }
    // Pushes `value` as JSON with the `call` ("rules", "settings"); false unless it was sent.
    template <class T>
    bool push(const std::string& call, const T& value) {
        const auto file = run_.groupDir / (call + "-" + std::to_string(pushes_++) + ".json");
        writeJSON(file, value);
        return command(call + " " + file.string(), "sent " + call).has_value();
    }
    // Answers the prompts asked so far with `answer`; false unless exactly `asks` were waiting.
    bool release(const PromptAnswer& answer, std::size_t asks) {
        const auto file = run_.groupDir / ("answer-" + std::to_string(pushes_++) + ".json");
        writeBytes(file, JSON::encode(answer));
        return command("release " + file.string(), "released") == "released " + std::to_string(asks);
    }
    // The flow events the application was sent so far.
    std::vector<FlowEvent> events() const {
        std::vector<FlowEvent> events;
        constexpr std::string_view prefix = "events ";
        for (const auto& line : app_->outputLines()) {
            if (!line.starts_with(prefix)) continue;
            if (auto batch = JSON::decode<std::vector<FlowEvent>>(JSON::bytesOf(line.substr(prefix.size())))) {
                events.insert(events.end(), batch->begin(), batch->end());
            }
        }
        return events;
    }

private:
    DaemonRun run_;
    std::unique_ptr<ChildProcess> daemon_;
    std::unique_ptr<ChildProcess> app_;
    std::size_t appSeen_ = 0;
    int pushes_ = 0;
};

struct KernelDaemonFixture : ClientNamespaceTest {
    void SetUp() override {
        ClientNamespaceTest::SetUp();
        if (setUpStopped()) return;
        if (RunningDaemon::confined()) {
            const auto seccomp = platform::runCommand({"/usr/bin/python3", "-c", "import seccomp"});
            if (!seccomp || seccomp->status != 0) GTEST_SKIP() << "confining the daemon needs python3-seccomp";
        }
    }

    TemporaryFolder folder;
};

}  // namespace tolva::testing
