/*
 * Runs the engine against a scripted model server over HTTP and checks what it makes of the
 * answers: readiness, replies, download progress and errors. Results come back through a GUI queue
 * that moves when the test runs it, so a test starts an operation and then pumps the queue until
 * the result shows. The script is normally set before the fixture starts, and changing it later
 * plays a server that fails while in use. The list of requested paths shows which requests the
 * engine made, and how many.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <algorithm>
#include <memory>

#include "assistant/OllamaEngine.h"
#include "scheduling/ManualGuiQueue.h"
#include "support/FakeModelServer.h"

namespace sentora {
namespace {

using namespace std::chrono_literals;
using Readiness = tolva::Ollama::Setup;
using tolva::testing::FakeModelServer;
using Kind = AIEngine::StateKind;

// An ask that came back without a reply.
const std::optional<std::optional<std::string>> answeredNothing{std::in_place};

// An engine over a scripted server, with short time-outs, and a GUI queue the test runs.
struct EngineFixture {
    // The engine is declared after the server, the installed flag and the queue, so it is
    // destroyed before them. Its configuration reads the flag through the fixture's address, which
    // therefore must not change.
    FakeModelServer server;
    bool installed = true;
    std::shared_ptr<ManualGuiQueue> gui = std::make_shared<ManualGuiQueue>();
    std::unique_ptr<OllamaEngine> engine;

    // Call it once the script is in place. The server starts before its base URL is passed to the
    // engine, and installed is looked up at the time of the call, not copied here.
    void start() {
        server.start();
        engine = std::make_unique<OllamaEngine>(
            OllamaEngine::Configuration{.http = std::make_shared<tolva::testing::ShortTimeouts>(),
                                        .listeners = std::make_shared<tolva::testing::FakeListeners>(),
                                        .base = server.baseURL(),
                                        .installed = [this] { return installed; },
                                        .chatTimeout = 300ms},
            gui);
    }
    // Runs the GUI queue until `done` holds; false after a ceiling that only a hang reaches.
    bool runUntil(const std::function<bool()>& done) { return gui->runUntil(done, 20s); }
    // Does one status check and waits for its end. The connection is made before the check starts
    // so that the signal cannot be missed, and removed afterwards because the lambda refers to a
    // local variable.
    bool refreshed() {
        bool finished = false;
        const auto connection = QObject::connect(engine.get(), &AIEngine::statusRefreshed, [&] { finished = true; });
        engine->refreshStatus();
        const bool done = runUntil([&] { return finished; });
        QObject::disconnect(connection);
        return done;
    }
    // The two layers of optional keep two outcomes apart. An empty outer value means that no
    // answer came before the ceiling, and an empty inner one means that the engine answered
    // without a reply, which is what answeredNothing stands for.
    std::optional<std::optional<std::string>> ask(std::string prompt) {
        std::optional<std::optional<std::string>> answer;
        engine->ask("system", std::move(prompt), [&](std::optional<std::string> reply) { answer = std::move(reply); });
        if (!runUntil([&] { return answer.has_value(); })) return std::nullopt;
        return answer;
    }
    long count(std::string_view path) const { return std::ranges::count(server.paths(), path); }
};

TEST(OllamaEngine, ReadsTheServersReadinessIntoItsState) {
    struct Case {
        const char* name;
        FakeModelServer::Answer version;
        bool versionStalls;
        FakeModelServer::Answer tags;
        bool installed;
        Readiness setup;
    };
    // The version is judged before the model list: 0.19.9-rc1 asks for an update although the
    // model is there. When no usable version comes, the installed flag decides between not running
    // and not installed. A model list that cannot be read counts as a missing model, and gemma4
    // without a tag does not match gemma4:e2b.
    const FakeModelServer::Answer current{200, R"({"version":"0.20.3"})"};
    const FakeModelServer::Answer withModel{200, R"({"models":[{"name":"llama3"},{"name":"gemma4:e2b"}]})"};
    const Case cases[] = {
        {"ready", current, false, withModel, true, Readiness::ready()},
        {"a name without a tag is its latest",
         current,
         false,
         {200, R"({"models":[{"name":"gemma4"}]})"},
         true,
         Readiness::needsModel()},
        {"model missing", current, false, {200, R"({"models":[]})"}, true, Readiness::needsModel()},
        {"model list unreadable", current, false, {500, "{}"}, true, Readiness::needsModel()},
        {"old", {200, R"({"version":"0.19.9-rc1"})"}, false, withModel, true, Readiness::needsUpdate("0.19.9-rc1")},
        {"version not JSON, installed", {200, "0.20.3"}, false, withModel, true, Readiness::notRunning()},
        {"version not JSON, not installed", {200, "0.20.3"}, false, withModel, false, Readiness::notInstalled()},
        {"version fails", {500, R"({"version":"0.20.3"})"}, false, withModel, true, Readiness::notRunning()},
        {"version too slow", current, true, withModel, false, Readiness::notInstalled()},
    };
    for (const auto& c : cases) {
        EngineFixture fixture;
        fixture.server.version = c.version;
        fixture.server.versionStalls = c.versionStalls;
        fixture.server.tags = c.tags;
        fixture.installed = c.installed;
        fixture.start();
        // Before the first check the readiness is unknown, which differs from not installed.
        EXPECT_FALSE(fixture.engine->ollama().has_value());
        ASSERT_TRUE(fixture.refreshed()) << c.name;
        EXPECT_EQ(fixture.engine->ollama(), c.setup) << c.name;
        const bool ready = c.setup.kind() == Readiness::Kind::ready;
        EXPECT_EQ(fixture.engine->stateKind(), ready ? Kind::ready : Kind::unsupported) << c.name;
        EXPECT_EQ(fixture.engine->isReady(), ready) << c.name;
    }
}

// The first check goes from unknown to ready and notifies each listener once. The second finds
// ready again, so the three counters stay at 1.
TEST(OllamaEngine, ASecondRefreshFindingTheSameSaysNothing) {
    EngineFixture fixture;
    fixture.start();
    int stateChanges = 0;
    int setupChanges = 0;
    int readyCalls = 0;
    QObject::connect(fixture.engine.get(), &AIEngine::stateChanged, [&] { ++stateChanges; });
    QObject::connect(fixture.engine.get(), &AIEngine::ollamaChanged, [&] { ++setupChanges; });
    fixture.engine->onReadyChanged = [&] { ++readyCalls; };
    ASSERT_TRUE(fixture.refreshed());
    ASSERT_TRUE(fixture.refreshed());
    EXPECT_EQ(fixture.engine->ollama(), Readiness::ready());
    EXPECT_EQ((std::tuple{stateChanges, setupChanges, readyCalls}), (std::tuple{1, 1, 1}));
}

TEST(OllamaEngine, AFailedQuestionChecksTheServerOnceAndTheNextOneGoesThrough) {
    struct Case {
        const char* name;
        FakeModelServer::Answer failure;
    };
    // Three ways to fail: an HTTP error, an error field that outweighs the content beside it, and
    // a reply of nothing but white space.
    for (const auto& [name, failure] : {
             Case{"server error", {500, R"({"error":"model crashed"})"}},
             Case{"error in the reply", {200, R"({"error":"out of memory","message":{"content":"x"}})"}},
             Case{"blank reply", {200, R"({"message":{"role":"assistant","content":"  \n"}})"}},
         }) {
        EngineFixture fixture;
        // The queued failure answers the first question; the chat answer set next serves the
        // second one.
        fixture.server.queueChats({failure});
        fixture.server.chat = {200,
                               R"({"message":{"role":"assistant","content":"  Sure. {\"type\":\"firewall\"}\n"}})"};
        fixture.start();
        ASSERT_TRUE(fixture.refreshed());
        // Taken after the first refresh, so that its own version request is not counted as a check
        // caused by the question.
        const auto checks = fixture.count("/api/version");

        EXPECT_EQ(fixture.ask("turn it off"), answeredNothing) << name;
        // The version request is already counted when the failed answer arrives. The server still
        // reports a good version and the model, so the engine stays ready and may be asked again.
        EXPECT_EQ(fixture.count("/api/version"), checks + 1) << name;
        EXPECT_TRUE(fixture.engine->isReady()) << name;
        // The reply comes as the model wrote it, blanks and all.
        EXPECT_EQ(fixture.ask("turn it off"),
                  std::optional(std::optional<std::string>("  Sure. {\"type\":\"firewall\"}\n")))
            << name;
        EXPECT_EQ(fixture.count("/api/version"), checks + 1) << name;
    }
}

TEST(OllamaEngine, AQuestionThatTimesOutTurnsAStoppedServerUnsupported) {
    EngineFixture fixture;
    // The chat request never gets its answer, so the question ends by the 300 ms chat time-out of
    // the fixture.
    fixture.server.chatStalls = true;
    fixture.start();
    ASSERT_TRUE(fixture.refreshed());
    // The server now stops answering its version too.
    fixture.server.version = {500, "{}"};
    EXPECT_EQ(fixture.ask("block Slack"), answeredNothing);
    // Looked at without running the queue again: the check after the time-out has finished by the
    // time the question is answered. The program counts as installed, so a failing version means
    // not running rather than not installed.
    EXPECT_EQ(fixture.engine->ollama(), Readiness::notRunning());
    EXPECT_EQ(fixture.engine->stateKind(), Kind::unsupported);

    // Not ready: nothing is asked of the server, and the answer comes at once.
    const auto chats = fixture.count("/api/chat");
    bool answered = false;
    fixture.engine->ask("system", "block Slack", [&](std::optional<std::string> reply) {
        answered = true;
        EXPECT_FALSE(reply);
    });
    // The queue was not run since the question, so the callback must have been called inside ask
    // itself.
    EXPECT_TRUE(answered);
    EXPECT_EQ(fixture.count("/api/chat"), chats);
}

TEST(OllamaEngine, DownloadsTheModelWithProgressAndSaysWhyItFailed) {
    struct Case {
        const char* name;
        int status;
        std::vector<std::string> lines;
        std::vector<double> progress;
        std::optional<std::string> error;
    };
    // In the first case 5 of 10 gives 0.5 and 12 of 10 is capped at 1.0. The lines without a
    // total, with a total of 0 or without a completed count report no progress. A stream must end
    // in success: otherwise the error is the server's message, else the last status seen, else "no
    // answer", and a refused request gives its HTTP status.
    const Case cases[] = {
        {"progress, then success",
         200,
         {"{\"status\":\"pulling manifest\"}\n", "{\"status\":\"pulling abc\",\"total\":10,\"completed\":5}\n",
          "{\"status\":\"pulling abc\",\"total\":0,\"completed\":5}\n", "{\"status\":\"pulling abc\",\"total\":10}\n",
          "{\"status\":\"pulling abc\",\"total\":10,\"completed\":12}\n", "{\"status\":\"success\"}\n"},
         {0.5, 1.0},
         std::nullopt},
        {"an error line",
         200,
         {"{\"status\":\"pulling abc\",\"total\":4,\"completed\":1}\n", "{\"error\":\"disk full\"}\n"},
         {0.25},
         "disk full"},
        {"no success", 200, {"{\"status\":\"verifying digest\"}\n"}, {}, "verifying digest"},
        {"empty stream", 200, {}, {}, "no answer"},
        {"refused", 500, {}, {}, "HTTP 500"},
    };
    for (const auto& c : cases) {
        EngineFixture fixture;
        fixture.server.pullStatus = c.status;
        fixture.server.pullLines = c.lines;
        fixture.start();
        std::vector<double> seen;
        QObject::connect(fixture.engine.get(), &AIEngine::pullProgressChanged, [&] {
            // A change to no progress also raises the signal, so empty values are left out and the
            // list holds fractions alone.
            if (const auto progress = fixture.engine->pullProgress()) seen.push_back(*progress);
        });
        fixture.engine->pullModel();
        // The engine counts as pulling as soon as the call returns, before the queue runs. That is
        // what lets it turn down the second call below.
        EXPECT_TRUE(fixture.engine->pulling());
        // A second download while one runs is not started.
        fixture.engine->pullModel();
        ASSERT_TRUE(fixture.runUntil([&] { return !fixture.engine->pulling(); })) << c.name;
        EXPECT_EQ(fixture.count("/api/pull"), 1) << c.name;
        EXPECT_EQ(seen, c.progress) << c.name;
        EXPECT_EQ(fixture.engine->pullError(), c.error) << c.name;
        // The status is checked before the download counts as over.
        EXPECT_EQ(fixture.server.paths().back(), "/api/tags") << c.name;
    }
}

// The old error has to go at the start of the new download, not at its end, so both values are
// read before the queue runs.
TEST(OllamaEngine, ANewDownloadClearsTheLastFailureAtOnce) {
    EngineFixture fixture;
    fixture.server.pullLines = {"{\"error\":\"disk full\"}\n"};
    fixture.start();
    fixture.engine->pullModel();
    ASSERT_TRUE(fixture.runUntil([&] { return !fixture.engine->pulling(); }));
    ASSERT_EQ(fixture.engine->pullError(), "disk full");
    fixture.engine->pullModel();
    EXPECT_EQ(fixture.engine->pullError(), std::nullopt);
    EXPECT_EQ(fixture.engine->pullProgress(), std::nullopt);
    // The script fails the second download as well. Waiting for its end keeps it from still
    // running when the fixture is destroyed.
    ASSERT_TRUE(fixture.runUntil([&] { return !fixture.engine->pulling(); }));
}

}  // namespace
}  // namespace sentora
