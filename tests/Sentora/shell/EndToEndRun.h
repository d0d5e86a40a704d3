#pragma once

// What every end-to-end run shares: the filter daemon on the kernel's packet queue in a network
// namespace pair of the test's own, the whole application in this process on a private X display
// with a tray host and a session bus, and curl as the program that connects. Each step leaves a
// picture in the folder SENTORA_END_TO_END_PICTURES names.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <future>

#include "Command.h"
#include "LinkAddress.h"
#include "TolvaFilter/support/FilterTestSupport.h"
#include "TolvaFilter/support/NamespacePair.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "firewall/Firewall.h"
#include "globe/GlobeArc.h"
#include "link/FilterSetup.h"
#include "link/TolvaIDs.h"
#include "navigation/Navigation.h"
#include "navigation/Page.h"
#include "prompts/PromptQueue.h"
#include "prompts/PromptWindow.h"
#include "rules/RuleStore.h"
#include "shell/AppCommands.h"
#include "shell/AppModel.h"
#include "shell/OutsidePeers.h"
#include "shell/SentoraApp.h"
#include "shell/WindowRouter.h"
#include "support/QmlScene.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"
#include "support/WebServer.h"
#include "worldmap/WorldMapState.h"

namespace sentora::endtoend {

using testing::WebServer;
using tolva::testing::ChildProcess;
using tolva::testing::NamespacePair;

constexpr int ceilingMs = 90'000;
constexpr std::uint16_t port = 8080;
// Addresses outside every private range (the kill switch keeps the home network), both on the
// server side of the pair.
constexpr const char* siteAddress = "203.0.113.7";
constexpr const char* refusedAddress = "203.0.113.9";
// An address the city database places in a country of its own (a registry's, in the Netherlands),
// for the World map's arc.
constexpr const char* locatedAddress = "193.0.6.139";
// Addresses a threat feed and a shield's list name.
constexpr const char* threatAddress = "203.0.113.20";
constexpr const char* trackerAddress = "203.0.113.21";
constexpr int curlCouldNotConnect = 7;
constexpr std::size_t bodySize = 200'000;

// curl's exit status and what it wrote ("<http code> <bytes>"), once it has finished.
struct Fetched {
    int status = -1;
    std::string output;
};

inline void savePicture(QQuickWindow* window, const std::string& name) {
    const char* folder = std::getenv("SENTORA_END_TO_END_PICTURES");
    if (!folder || !window) return;
    std::filesystem::create_directories(folder);
    window->grabWindow().save(QString::fromStdString((std::filesystem::path(folder) / (name + ".png")).string()));
}

// The World map page's state, when the page is below `item`.
inline WorldMapState* worldMapOf(QQuickItem* item) {
    if (!item) return nullptr;
    if (auto* map = qobject_cast<WorldMapState*>(item->property("mapState").value<QObject*>())) return map;
    for (auto* child : item->childItems()) {
        if (auto* map = worldMapOf(child)) return map;
    }
    return nullptr;
}

// The first item below `item` that is a `type` showing `text`.
inline QQuickItem* findItem(QQuickItem* item, std::string_view type, const QString& text) {
    if (!item) return nullptr;
    if (std::string_view(item->metaObject()->className()).starts_with(type) && item->property("text") == text)
        return item;
    for (auto* child : item->childItems()) {
        if (auto* found = findItem(child, type, text)) return found;
    }
    return nullptr;
}

// The first item below `item` named `name`.
inline QQuickItem* findNamed(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (auto* child : item->childItems()) {
        if (auto* found = findNamed(child, name)) return found;
    }
    return nullptr;
}

// A left click on the middle of `item`, in its window.
inline void clickOn(QQuickWindow* window, QQuickItem* item) {
    QTest::mouseClick(window, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

// What every run needs: the namespaces with the server, folders of the test's own, and ways to
// start the filter and the application, to fetch, and to wait.
class EndToEndRun : public ::testing::Test {
protected:
    void prepare() {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "runs under scripts/on-desktop";
        if (::geteuid() != 0) GTEST_SKIP() << "needs root for network namespaces and netfilter";
        if (::access("/usr/bin/curl", X_OK) != 0) GTEST_SKIP() << "needs curl";
        auto made = NamespacePair::make();
        if (!made) GTEST_SKIP() << "cannot make network namespaces: " << made.error();
        pair_ = std::move(*made);
        for (const char* address : {siteAddress, refusedAddress, locatedAddress, threatAddress, trackerAddress}) {
            for (const auto& step : std::vector<std::vector<std::string>>{
                     {"-n", pair_->serverName(), "addr", "add", std::string(address) + "/32", "dev", "veth0"},
                     {"-n", pair_->clientName(), "route", "add", std::string(address) + "/32", "dev", "veth0"}}) {
                std::vector<std::string> command{"/usr/bin/ip"};
                command.insert(command.end(), step.begin(), step.end());
                const auto done = tolva::platform::runCommand(command);
                ASSERT_TRUE(done && done->status == 0) << (done ? done->output : done.error().message());
            }
        }
        const int listener = pair_->serverSocket(AF_INET, SOCK_STREAM);
        ASSERT_GE(listener, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 16), 0);
        server_ = std::make_unique<WebServer>(listener, bodySize);

        // The application's settings, data and caches, and the folder it shares with the filter,
        // are the test's own and go with it.
        for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"},
                                               {"XDG_DATA_HOME", "data"},
                                               {"XDG_CACHE_HOME", "cache"},
                                               {"TOLVA_GROUP_DIR", "shared"},
                                               {"TOLVA_LINK_DIR", "shared"}}) {
            std::filesystem::create_directories(home_ / folder);
            ::setenv(variable, (home_ / folder).c_str(), 1);
        }
        // The program that connects: curl as a user's own copy, not the distribution's package,
        // whose programs are allowed without asking.
        std::filesystem::copy_file("/usr/bin/curl", fetcher());
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void TearDown() override {
        app_.reset();
        if (filter_) filter_->kill(SIGTERM);
        filter_.reset();
        server_.reset();
        pair_.reset();
        for (const char* variable :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TOLVA_GROUP_DIR", "TOLVA_LINK_DIR"})
            ::unsetenv(variable);
    }

    std::filesystem::path sharedFolder() const { return home_ / "shared"; }
    std::filesystem::path fetcher() const { return home_ / "fetch"; }

    // The filter as the service manager would run it, inside the client namespace, serving the
    // application `application`.
    void startFilter(const std::filesystem::path& application) {
        filter_ = std::make_unique<ChildProcess>(
            "/usr/bin/ip", std::vector<std::string>{"netns", "exec", pair_->clientName(), TOLVA_FILTER_PROGRAM,
                                                    "--application", application.string()});
        ASSERT_TRUE(filter_->waitForError("filtering new flows")) << filter_->errorText();
    }

    // The application in this process, as its program starts it, told that the filter runs;
    // outside services are those `peers` names.
    void startApplication(OutsidePeers peers = {}) {
        const auto socket =
            tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService(), sharedFolder());
        ASSERT_TRUE(socket);
        app_ = std::make_unique<SentoraApp>(
            FilterSetup{.link = {.socketPath = *socket,
                                 .filter = tolva::platform::PeerRequirement(TOLVA_FILTER_PROGRAM, 0u),
                                 .reconnectDelay = 0.2},
                        .program = TOLVA_FILTER_PROGRAM,
                        .starter = FilterSetup::Starter::caller},
            std::move(peers));
        app_->launch();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model().firewall().linkConnected() && model().firewall().linkHealthy(); }, ceilingMs))
            << filter_->errorText();
    }

    AppModel& model() { return app_->model(); }

    // curl fetching from `address` inside the client namespace, on a thread of its own.
    std::future<Fetched> fetch(const std::string& address) {
        return std::async(std::launch::async, [client = pair_->clientName(), program = fetcher(), address] {
            const auto run = tolva::platform::runCommand(
                {"/usr/bin/ip", "netns", "exec", client, program.string(), "-s", "-o", "/dev/null", "--max-time", "80",
                 "-w", "%{http_code} %{size_download}", "http://" + address + ":" + std::to_string(port) + "/"},
                {.captureErrors = false, .timeout = std::chrono::seconds(100)});
            return run ? Fetched{run->status, run->output} : Fetched{-1, run.error().message()};
        });
    }

    // `count` connects to `address` from a thread of this process in the client namespace, each
    // from one of ten local ports in turn and reset once connected (so no port waits out a
    // close): a busy program's connections, which reuse their ports within seconds. Gives how
    // many connected.
    std::future<int> connectMany(const std::string& address, int count) {
        return std::async(std::launch::async, [pair = pair_.get(), address, count] {
            if (!pair->enterClient()) return -1;
            sockaddr_in server{};
            server.sin_family = AF_INET;
            server.sin_port = htons(port);
            ::inet_pton(AF_INET, address.c_str(), &server.sin_addr);
            int connected = 0;
            for (int attempt = 0; attempt < count; ++attempt) {
                const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                const int on = 1;
                ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
                const timeval wait{10, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
                sockaddr_in local{};
                local.sin_family = AF_INET;
                local.sin_port = htons(static_cast<std::uint16_t>(41000 + attempt % 10));
                if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                    ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) {
                    ++connected;
                }
                const linger reset{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                ::close(fd);
            }
            return connected;
        });
    }

    // Waits for `fetching` with the application's events running.
    Fetched finished(std::future<Fetched>& fetching) {
        const bool done =
            QTest::qWaitFor([&] { return fetching.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                            ceilingMs + 30'000);
        if (!done) return {.status = -1, .output = "curl did not finish"};
        return fetching.get();
    }

    // The prompt panel on screen with one ask, having taken the keyboard by itself, once keys
    // answer it.
    QQuickWindow* promptShown() {
        const bool shown = QTest::qWaitFor(
            [&] {
                auto* window = app_->promptPanelWindow();
                return model().prompts().count() == 1 && window && window->isVisible();
            },
            ceilingMs);
        if (!shown) return nullptr;
        auto* window = app_->promptPanelWindow();
        auto* content = qobject_cast<PromptWindow*>(window->property("prompt").value<QObject*>());
        if (!content || !QTest::qWaitForWindowActive(window, ceilingMs)) return nullptr;
        return QTest::qWaitFor([&] { return content->keysAnswer(); }, ceilingMs) ? window : nullptr;
    }

    const tolva::Rule* storedRule(const std::string& remote) {
        for (const auto& rule : model().rules().rules()) {
            if (rule.remote.text() == remote) return &rule;
        }
        return nullptr;
    }

    // Clicks the prompt's Allow button, as a user does where the card leans to blocking.
    void clickAllow(QQuickWindow* panel) {
        auto* allow = findItem(panel->contentItem(), "ActionButton", "Allow");
        ASSERT_NE(allow, nullptr);
        clickOn(panel, allow);
    }

    // Allows the prompt about `address`, and waits until the filter has the rule.
    void allowFromPrompt(const std::string& address) {
        auto fetching = fetch(address);
        auto* panel = promptShown();
        ASSERT_NE(panel, nullptr) << filter_->errorText();
        clickAllow(panel);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(finished(fetching).status, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return storedRule(address) != nullptr; }, ceilingMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > 0; }, ceilingMs));
    }

    // The main window on screen, once its page has finished coming in.
    QQuickWindow* mainWindow() {
        app_->windows().open("main");
        auto* window = app_->windows().window("main");
        if (!window || !QTest::qWaitForWindowExposed(window, ceilingMs)) return nullptr;
        auto* pages = window->contentItem()->findChild<QQuickItem*>("pages");
        if (pages) (void)QTest::qWaitFor([&] { return !pages->property("busy").toBool(); }, ceilingMs);
        return window;
    }

    // Whether the connection store saw a connect to `address` blocked under `rule`.
    bool blockedBy(const std::string& address, const tolva::UUID& rule) const {
        const auto events = app_->model().connections().recentEvents();
        return std::ranges::any_of(events, [&](const tolva::FlowEvent& event) {
            return event.kind == tolva::FlowEvent::Kind::blocked && event.remoteIP == address &&
                   event.matchedRuleID == rule;
        });
    }

    // The lines of the filter's log that contain `text`.
    int filterLogLines(std::string_view text) const {
        int count = 0;
        for (const auto& line : filter_->errorLines()) count += line.find(text) != std::string::npos;
        return count;
    }

    tolva::testing::TemporaryFolder home_;
    std::unique_ptr<NamespacePair> pair_;
    std::unique_ptr<WebServer> server_;
    std::unique_ptr<ChildProcess> filter_;
    std::unique_ptr<SentoraApp> app_;
};

// The filter serving the application that runs in this process.
class EndToEndOnDesktop : public EndToEndRun {
protected:
    void SetUp() override {
        prepare();
        if (IsSkipped() || HasFatalFailure()) return;
        startFilter(std::filesystem::read_symlink("/proc/self/exe"));
        if (HasFatalFailure()) return;
        startApplication();
    }
};

}  // namespace sentora::endtoend
