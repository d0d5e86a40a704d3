/*
 * Runs the real filter daemon as a child process and checks it from outside: by its log lines,
 * exit status, files and socket, and by the replies of a small test application. A private folder
 * holds the database, the shield file and the socket, so a daemon started later in the same test
 * finds what an earlier one left. Tests wait for a log line before they take the next step, since
 * daemon and application run concurrently. Two further tests hand the service unit file to
 * systemd-analyze and need no running daemon.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <random>
#include <regex>

#include "LinkAddress.h"
#include "database/TolvaDatabase.h"
#include "link/TolvaIDs.h"
#include "shields/ShieldSet.h"
#include "support/FilterTestSupport.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using testing::ChildProcess;
using testing::TemporaryFolder;

// The id is random, so a rule read back can equal the original only if its id was stored too.
Rule denyRule(std::string host, double createdAt) {
    Rule rule;
    rule.id = UUID::random();
    rule.remote = RemoteMatcher::host(std::move(host));
    rule.action = Action::deny;
    rule.createdAt = Date{createdAt};
    return rule;
}

ShieldSet shieldOf(Shield shield, int names, const std::string& stem) {
    std::vector<std::string> hosts;
    for (int i = 0; i < names; ++i) hosts.push_back(stem + std::to_string(i) + ".example");
    ShieldSet::Lists lists;
    lists[shield] = DomainHashSet::fromNames(hosts);
    return ShieldSet(std::move(lists), {});
}

// The daemon as the service manager would run it, with its shared folder and socket in a
// private folder, serving filter-test-app as the application.
struct DaemonFixture : ::testing::Test {
    TemporaryFolder folder;
    // Derived from the same folder the daemon receives as TOLVA_LINK_DIR, so that both sides
    // arrive at the same address. `folder` must stay declared first because this initializer uses
    // it.
    std::filesystem::path socket = *platform::LinkAddress::forService(TolvaIDs::filterMachService(), folder.path());

    std::unique_ptr<ChildProcess> startDaemon(std::vector<std::string> arguments = {},
                                              std::vector<std::string> environment = {}) {
        // The defaults go in front of the test's own arguments, so a test that passes another
        // --application has it read after this one and can check that it is refused.
        arguments.insert(arguments.begin(), {"--application", TOLVA_FILTER_TEST_APP, "--simulated"});
        environment.push_back("TOLVA_GROUP_DIR=" + folder.path().string());
        environment.push_back("TOLVA_LINK_DIR=" + folder.path().string());
        return std::make_unique<ChildProcess>(TOLVA_FILTER_PROGRAM, std::move(arguments), std::move(environment));
    }
    std::unique_ptr<ChildProcess> listeningDaemon() {
        auto daemon = startDaemon();
        // An application started before this line appears might find no socket to connect to.
        EXPECT_TRUE(daemon->waitForError("listener active")) << "the daemon did not listen";
        return daemon;
    }
    std::unique_ptr<ChildProcess> application() {
        return std::make_unique<ChildProcess>(TOLVA_FILTER_TEST_APP,
                                              std::vector<std::string>{socket.string(), TOLVA_FILTER_PROGRAM});
    }
    std::string registration(ChildProcess& app) {
        app.send("register");
        // Silence becomes a text of its own, so a comparison fails with a readable message.
        return app.waitForOutput("registered").value_or("no reply");
    }
    std::filesystem::path file(const std::string& name) const { return folder / name; }
};

TEST_F(DaemonFixture, StartsOnWhateverItFindsAndRepliesItsHealth) {
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::string registered;
        std::string logLine;
    };
    auto badShields = shieldOf(Shield::gambling, 3, "casino").encode();
    // Cuts three bytes off a valid encoding, so the header still promises more than the file
    // holds.
    badShields.resize(badShields.size() - 3);  // a section running past the end
    // A bad shield file does not spoil the registration. An unreadable database does, with
    // "registered 0", yet the daemon goes on listening and can report it.
    const Case cases[] = {
        {"no database", [] {}, "registered 1", "loaded 0 rules"},
        {"a corrupt shield file", [&] { testing::writeBytes(file("shields.fsh"), badShields); }, "registered 1",
         "loaded 0 rules"},
        {"a database that cannot be opened", [&] { testing::writeText(file("tolva.sqlite"), "not a database"); },
         "registered 0", "rule load failed: "},
    };
    for (const auto& [name, prepare, registered, logLine] : cases) {
        SCOPED_TRACE(name);
        // All cases share one folder, so the files of the previous case must go before the next is
        // prepared. Removing a file that does not exist is no error.
        std::filesystem::remove(file("tolva.sqlite"));
        std::filesystem::remove(file("shields.fsh"));
        prepare();
        auto daemon = listeningDaemon();
        EXPECT_TRUE(daemon->waitForError(logLine));
        auto app = application();
        EXPECT_EQ(registration(*app), registered);
        // An orderly stop ends with status 0, logs the signal number (15 is SIGTERM) and takes the
        // socket file away.
        EXPECT_EQ(daemon->kill(SIGTERM), 0) << daemon->errorText();
        EXPECT_TRUE(daemon->waitForError("stopFilter reason 15"));
        EXPECT_FALSE(std::filesystem::exists(socket));
    }
}

TEST_F(DaemonFixture, PushesAreStoredAndLoadedAgainAfterTheDaemonIsKilled) {
    auto daemon = listeningDaemon();
    auto app = application();
    ASSERT_EQ(registration(*app), "registered 1");

    const std::vector<Rule> rules{denyRule("a.example", 1'700'000'000), denyRule("b.example", 1'700'000'001)};
    FilterSettings settings;
    settings.killSwitch = true;
    settings.shields = {Shield::gambling};
    const auto shields = shieldOf(Shield::gambling, 20, "casino");
    testing::writeJSON(file("rules.json"), rules);
    testing::writeJSON(file("settings.json"), settings);
    testing::writeBytes(file("push.fsh"), shields.encode());
    app->send("rules " + file("rules.json").string());
    app->send("settings " + file("settings.json").string());
    app->send("default deny");
    app->send("shields " + file("push.fsh").string());
    // The shields are sent last and awaited before the kill, because SIGKILL leaves the daemon no
    // chance to finish anything.
    ASSERT_TRUE(daemon->waitForError("shields updated: 1 list(s), 20 names"));
    EXPECT_TRUE(daemon->waitForError("rules updated: 2"));

    daemon->kill(SIGKILL);
    app->waitForOutput("invalidated");
    // The separate "default deny" push changed this one field after the settings were sent, so the
    // stored settings must contain both.
    settings.defaultAllow = false;
    {
        // The inner scope closes the database before the restarted daemon opens it.
        auto db = TolvaDatabase::open(file("tolva.sqlite"));
        ASSERT_TRUE(db) << db.error().message;
        const auto stored = (*db)->rules();
        ASSERT_TRUE(stored) << stored.error().message;
        EXPECT_EQ(*stored, rules);
        EXPECT_EQ((*db)->filterSettings(), settings);
    }
    EXPECT_EQ(testing::readBytes(file("shields.fsh")), shields.encode());

    auto restarted = listeningDaemon();
    EXPECT_TRUE(restarted->waitForError("loaded 2 rules"));
    auto again = application();
    EXPECT_EQ(registration(*again), "registered 1");
}

TEST_F(DaemonFixture, AKillDuringAShieldPushLeavesTheOldFileOrTheNewOne) {
    const auto before = shieldOf(Shield::gambling, 10, "old").encode();
    // The new list is large so that handling it takes long enough for a kill to land in the
    // middle.
    const auto after = shieldOf(Shield::socialMedia, 400'000, "new").encode();
    testing::writeBytes(file("before.fsh"), before);
    testing::writeBytes(file("after.fsh"), after);
    // A daemon with the old file in place, and the new one on its way from the application.
    struct Push {
        std::unique_ptr<ChildProcess> daemon;
        std::unique_ptr<ChildProcess> app;
        std::chrono::steady_clock::time_point sent;
    };
    const auto pushing = [&] {
        Push push{listeningDaemon(), application(), {}};
        EXPECT_EQ(registration(*push.app), "registered 1");
        // The old file is pushed through the daemon as well and awaited, so every round starts
        // from the same content, whatever the last kill left behind.
        push.app->send("shields " + file("before.fsh").string());
        EXPECT_TRUE(push.daemon->waitForError("shields updated"));
        // Taken just before sending: both the measured duration and the moment of each kill count
        // from here.
        push.sent = std::chrono::steady_clock::now();
        push.app->send("shields " + file("after.fsh").string());
        return push;
    };

    // How long the whole push takes here, so that the kills fall anywhere within it.
    auto measured = pushing();
    // The position moves past each hit. The first wait finds the line of the old file's push, the
    // second the line of the new one, which marks the end of the push.
    std::size_t from = 0;
    ASSERT_TRUE(measured.daemon->waitForError("shields updated", &from));
    ASSERT_TRUE(measured.daemon->waitForError("shields updated", &from));
    const auto duration =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - measured.sent);
    measured.daemon->kill(SIGKILL);

    // A fixed seed repeats the same sequence of random numbers on each run, although the delays
    // still scale with the measured duration.
    std::mt19937 random(20240611);
    // From a quarter of the duration to a quarter beyond it: a push of 400 ms is killed between
    // 100 and 500 ms, so some kills may come after it is done.
    std::uniform_int_distribution<long> when(duration.count() / 4, duration.count() * 5 / 4);
    int sawOld = 0, sawNew = 0;
    for (int round = 0; round < 5; ++round) {
        auto push = pushing();
        std::this_thread::sleep_until(push.sent + std::chrono::microseconds(when(random)));
        push.daemon->kill(SIGKILL);
        const auto found = testing::readBytes(file("shields.fsh"));
        ASSERT_TRUE(found == before || found == after) << "a torn file of " << found.size() << " bytes";
        (found == before ? sawOld : sawNew) += 1;
    }
    // The counts are recorded and not asserted, since timing decides which file survives and both
    // outcomes are correct.
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
}

// A stand-in for the service manager's notification socket.
class NotifySocket {
public:
    explicit NotifySocket(std::filesystem::path path) : path_(std::move(path)) {
        // Datagrams keep message boundaries, so one receive yields one whole message.
        // Close-on-exec keeps the descriptor out of the daemons started later.
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than the field holds; the address was zeroed, so the path
        // stays terminated.
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "bind failed";
    }
    ~NotifySocket() { close(fd_); }

    // The next message, or nothing within `patience`.
    std::optional<std::string> next() {
        pollfd readable{fd_, POLLIN, 0};
        // Poll takes milliseconds, hence the factor. A timeout and an error both count as no
        // message.
        if (poll(&readable, 1, static_cast<int>(testing::patience.count() * 1000)) <= 0) return std::nullopt;
        char buffer[4096];
        const auto n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) return std::nullopt;
        return std::string(buffer, static_cast<std::size_t>(n));
    }
    // Messages until one contains `text`; false when none comes.
    bool waitFor(std::string_view text) {
        // Messages that do not match are consumed, so a test must wait for them in the order they
        // are sent. The patience starts anew with each message and limits the silence between two,
        // not the whole wait.
        while (auto message = next()) {
            if (message->find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
};

TEST_F(DaemonFixture, SpeaksTheServiceManagersProtocolAndStopsOnEachStopSignal) {
    // SIGHUP: the terminal it runs in was closed.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Closing the socket leaves its file behind, and bind fails on a path that already exists.
        std::filesystem::remove(file("notify"));
        NotifySocket manager(file("notify"));
        // A watchdog time of 200,000 microseconds, or 0.2 s, makes the daemon report often enough
        // for the test to wait for it.
        auto daemon = startDaemon({}, {"NOTIFY_SOCKET=" + file("notify").string(), "WATCHDOG_USEC=200000"});
        EXPECT_TRUE(manager.waitFor("READY=1"));
        EXPECT_TRUE(manager.waitFor("WATCHDOG=1"));
        // A pipe its log went to lost its reader: it writes on without it.
        ::kill(daemon->pid(), SIGPIPE);
        // By default SIGPIPE ends a process, so the daemon has to ignore or handle it to keep
        // reporting and later exit with 0.
        EXPECT_TRUE(manager.waitFor("WATCHDOG=1"));
        EXPECT_EQ(daemon->kill(signal), 0) << daemon->errorText();
        EXPECT_TRUE(manager.waitFor("STOPPING=1"));
        EXPECT_TRUE(daemon->waitForError("stopFilter reason " + std::to_string(signal)));
    }
}

TEST_F(DaemonFixture, PlaysAScenarioAndRefusesBadCommandLinesClearly) {
    testing::writeText(file("scenario.json"), R"([{"at": 0, "open": {"id": "6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01",
        "pid": 1, "host": "93.184.216.34", "port": 443}}])");
    auto daemon = startDaemon({"--scenario", file("scenario.json").string()});
    EXPECT_TRUE(daemon->waitForError("flow 6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01 opened: filter data"));
    // What the application would be sent, without one.
    const auto events = daemon->waitForOutput("events ");
    ASSERT_TRUE(events);
    EXPECT_NE(events->find(R"("id":"6E0B4C6A-1D5E-4F1B-9E37-3C2D9F1A0B01","kind":"opened")"), std::string::npos);
    EXPECT_EQ(daemon->kill(SIGTERM), 0) << daemon->errorText();

    // A step with a time but no action, which the daemon must report by its number, counted from
    // 1.
    testing::writeText(file("broken.json"), R"([{"at": 0}])");
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{"--scenario", file("broken.json").string()}, "step 1: no \"open\""},
        {{"--scenario", file("missing.json").string()}, "cannot read"},
        {{"--scenario", folder.path().string()}, "Is a directory"},
        {{"--application", file("missing-app").string()}, "no program at " + file("missing-app").string()},
        {{"--frobnicate"}, "unknown argument --frobnicate"},
        {{"--scenario"}, "--scenario needs a value"},
    };
    for (const auto& [arguments, message] : refusals) {
        auto refused = startDaemon(arguments);
        // Each refusal exits with status 2, distinct from the 0 of an orderly stop, and names its
        // cause on the error output.
        EXPECT_EQ(refused->wait(), 2);
        EXPECT_TRUE(refused->waitForError(message)) << message;
    }
}

TEST(FilterServiceUnit, PassesTheServiceManagersVerification) {
    const std::string analyze = TOLVA_SYSTEMD_ANALYZE;
    // CMake stores a value ending in NOTFOUND when it cannot find a program; that skips the test
    // instead of failing it.
    if (analyze.empty() || analyze.ends_with("NOTFOUND")) GTEST_SKIP() << "systemd-analyze is not installed";
    // Checked with the program where this build put it; installed, the unit names /usr/sbin.
    TemporaryFolder folder;
    const auto installed = JSON::textOf(testing::readBytes(TOLVA_FILTER_UNIT));
    // Without such a line the replacement below would change nothing, and the check would run
    // against the wrong program path.
    ASSERT_NE(installed.find("ExecStart=/"), std::string::npos);
    // The dot does not match a line break, so only the rest of the ExecStart line is replaced.
    const auto unit =
        std::regex_replace(installed, std::regex("ExecStart=.*"), std::string("ExecStart=") + TOLVA_FILTER_PROGRAM);
    testing::writeText(folder / "tolva-filter.service", unit);

    ChildProcess verify(analyze, {"verify", (folder / "tolva-filter.service").string()}, {"SYSTEMD_LOG_LEVEL=warning"});
    const int status = verify.wait();
    std::string report;
    for (const auto& line : verify.errorLines()) report += line + "\n";
    for (const auto& line : verify.outputLines()) report += line + "\n";
    // A failure that never mentions the unit comes from the surroundings, such as a container, and
    // skips the test. A mention of the unit fails it below, even with status 0.
    if (status != 0 && report.find("tolva-filter") == std::string::npos) {
        GTEST_SKIP() << "systemd-analyze cannot verify units here:\n" << report;
    }
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(report.find("tolva-filter"), std::string::npos) << report;
}

TEST(FilterServiceUnit, ConfinesTheDaemonToAnExposureOfAtMostThree) {
    const std::string analyze = TOLVA_SYSTEMD_ANALYZE;
    if (analyze.empty() || analyze.ends_with("NOTFOUND")) GTEST_SKIP() << "systemd-analyze is not installed";
    TemporaryFolder folder;
    testing::writeText(folder / "tolva-filter.service", JSON::textOf(testing::readBytes(TOLVA_FILTER_UNIT)));
    // Scored from the file alone, as the service manager would run it: no running manager needed.
    ChildProcess score(analyze, {"security", "--offline=true", (folder / "tolva-filter.service").string()},
                       {"SYSTEMD_LOG_LEVEL=warning", "SYSTEMD_COLORS=0"});
    const auto overall = score.waitForOutput("Overall exposure level");
    score.wait();
    ASSERT_TRUE(overall) << score.errorText();
    // The score follows the last colon: from "...: 2.4 OK" the conversion skips the space, reads
    // 2.4 and stops at the next word. Colors are switched off above because escape codes would get
    // in its way.
    const auto number = overall->substr(overall->rfind(':') + 1);
    EXPECT_LE(std::stod(number), 3.0) << *overall;
}

}  // namespace
}  // namespace tolva
