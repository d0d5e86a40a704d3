/*
 * Checks the decisions about a local Ollama that need no running server: where it is installed,
 * which address it has, whether its version and models will do, and what a download line says.
 * File checks are passed in as predicates, so a test can state which paths exist without touching
 * the disk. setup brings installation, version and models together into one readiness value.
 */
#include <gtest/gtest.h>

#include <set>

#include "modelserver/Ollama.h"
#include "modelserver/OllamaSetup.h"
#include "modelserver/PullEvent.h"

namespace tolva {
namespace {

using Readiness = Ollama::Setup;

TEST(Ollama, FindsAnInstallationAtTheFirstPathThatExists) {
    struct Case {
        std::set<std::string> existing;
        bool found;
    };
    // Despite its name, findExecutable also accepts an app folder or a service file as an
    // installation. In the next-to-last row none of the paths is on its list: "~" is replaced
    // before the question is asked, so a path that still contains it does not match.
    const Case cases[] = {
        {{"/opt/homebrew/bin/ollama"}, true},
        {{"/usr/bin/ollama"}, true},
        {{"/home/ana/.local/bin/ollama"}, true},  // "~" is the home folder
        {{"/etc/systemd/system/ollama.service"}, true},
        {{"/usr/lib/systemd/system/ollama.service"}, true},
        {{"/home/ana/Applications/Ollama.app"}, true},
        {{"~/.local/bin/ollama", "/usr/sbin/ollama", "/home/ana/bin/ollama"}, false},
        {{}, false},
    };
    for (const auto& [existing, found] : cases) {
        EXPECT_EQ(Ollama::findExecutable("/home/ana", [&](const std::string& path) { return existing.contains(path); }),
                  found)
            << ::testing::PrintToString(existing);
    }

    // Every place is asked in order until one exists, with "~" replaced and nothing else changed.
    std::vector<std::string> asked;
    // Saying no to each path makes the search run through its full list, eight places here.
    EXPECT_FALSE(Ollama::findExecutable("/root", [&](const std::string& path) {
        asked.push_back(path);
        return false;
    }));
    EXPECT_EQ(asked, (std::vector<std::string>{"/Applications/Ollama.app", "/root/Applications/Ollama.app",
                                               "/usr/local/bin/ollama", "/opt/homebrew/bin/ollama", "/usr/bin/ollama",
                                               "/root/.local/bin/ollama", "/etc/systemd/system/ollama.service",
                                               "/usr/lib/systemd/system/ollama.service"}));
    asked.clear();
    // This is the third place on the list, so the search has to stop after three questions.
    EXPECT_TRUE(Ollama::findExecutable("/root", [&](const std::string& path) {
        asked.push_back(path);
        return path == "/usr/local/bin/ollama";
    }));
    EXPECT_EQ(asked.size(), 3u);
}

TEST(Ollama, StartsTheFirstProgramThatCanRun) {
    // In the first row both programs can run. The set sorts "/home" before "/usr", so
    // "/usr/bin/ollama" winning shows that the search order decides, not the set.
    const std::pair<std::set<std::string>, std::optional<std::string>> cases[] = {
        {{"/usr/bin/ollama", "/home/ana/.local/bin/ollama"}, "/usr/bin/ollama"},
        {{"/home/ana/.local/bin/ollama"}, "/home/ana/.local/bin/ollama"},
        // An installation that is no program to start (a service file, the other platform's app).
        {{"/etc/systemd/system/ollama.service", "/Applications/Ollama.app"}, std::nullopt},
    };
    for (const auto& [runnable, program] : cases) {
        EXPECT_EQ(Ollama::findProgram("/home/ana", [&](const std::string& path) { return runnable.contains(path); }),
                  program);
    }
}

TEST(Ollama, TakesOnlyThePortOfTheServersHostSetting) {
    const std::pair<std::optional<std::string_view>, std::string_view> cases[] = {
        {std::nullopt, "http://127.0.0.1:11434"},
        {"", "http://127.0.0.1:11434"},
        {"127.0.0.1:11500", "http://127.0.0.1:11500"},
        {"http://localhost:8080/", "http://127.0.0.1:8080"},
        {":9999", "http://127.0.0.1:9999"},
        {"0.0.0.0:11435", "http://127.0.0.1:11435"},
        // Another machine's server is still looked for here; a broken port gives the default.
        {"https://models.example.com:443", "http://127.0.0.1:443"},
        {"127.0.0.1", "http://127.0.0.1:11434"},
        {"127.0.0.1:0", "http://127.0.0.1:11434"},
        {"127.0.0.1:70000", "http://127.0.0.1:11434"},
        {"127.0.0.1:12ab", "http://127.0.0.1:11434"},
    };
    for (const auto& [setting, url] : cases) {
        EXPECT_EQ(Ollama::serverURL(setting).string(), url) << setting.value_or("(none)");
    }
}

TEST(Ollama, ReadsAndOrdersVersions) {
    using Components = std::vector<std::int64_t>;
    // Empty parts vanish ("1..2." gives 1, 2), while a part that is not wholly a number becomes 0
    // and keeps its place, so "1.2a" gives 1, 0.
    const std::pair<std::string_view, Components> components[] = {
        {"0.20.0", {0, 20, 0}},
        {"0.20.0-rc1", {0, 20, 0}},
        {"-rc1", {0}},
        {"", {}},
        {"1..2.", {1, 2}},
        {"0.x.5", {0, 0, 5}},
        {"+3.1", {3, 1}},
        {"1.2a", {1, 0}},
        {"99999999999999999999.1", {0, 1}},  // too large for an integer
    };
    for (const auto& [version, expected] : components)
        EXPECT_EQ(Ollama::versionComponents(version), expected) << version;

    struct Order {
        std::string_view version, other;
        bool older;
    };
    // Parts are compared as numbers and missing ones count as 0: 100 beats 20, and "0.20" and
    // "0.20.0" are equal in both directions. "0.a.9" reads as 0, 0, 9 and is older than 0, 20, 0.
    // A release candidate counts as its release.
    const Order orders[] = {
        {"0.19.9", "0.20.0", true},      {"0.20", "0.20.0", false},    {"0.20.0", "0.20", false},
        {"0.20.0-rc1", "0.20.0", false}, {"0.100.0", "0.20.0", false}, {"0.a.9", "0.20.0", true},
        {"0.20.0", "0.20.1", true},      {"1", "0.99", false},         {"", "0.0.1", true},
    };
    for (const auto& [version, other, older] : orders)
        EXPECT_EQ(Ollama::isOlder(version, other), older) << version << " " << other;
}

TEST(Ollama, MatchesModelNamesWithTheLatestTagImplied) {
    struct Case {
        std::string_view wanted;
        std::vector<std::string> names;
        bool has;
    };
    // A name without a tag means ":latest" on either side, so "gemma4" does not satisfy
    // "gemma4:e2b". Case matters.
    const Case cases[] = {
        {"gemma4:e2b", {"llama3:latest", "gemma4:e2b"}, true},
        {"gemma4", {"gemma4:latest"}, true},
        {"gemma4:latest", {"gemma4"}, true},
        {"gemma4:e2b", {"gemma4:e4b", "gemma4"}, false},
        {"Gemma4:e2b", {"gemma4:e2b"}, false},
        {"gemma4:e2b", {}, false},
    };
    for (const auto& [wanted, names, has] : cases) EXPECT_EQ(Ollama::hasModel(wanted, names), has) << wanted;
}

TEST(Ollama, ClassifiesReadiness) {
    using Models = std::vector<std::string>;
    struct Case {
        bool installed;
        std::optional<std::string> version;
        Models models;
        Readiness setup;
    };
    // A missing version is judged first, then an old one, then a missing model: "0.19.3" without
    // models gives needsUpdate, not needsModel. installed makes a difference when there is no
    // version.
    const Case cases[] = {
        {true, std::nullopt, {"gemma4:e2b"}, Readiness::notRunning()},
        {false, std::nullopt, {}, Readiness::notInstalled()},
        {true, "0.19.3", {"gemma4:e2b"}, Readiness::needsUpdate("0.19.3")},
        {false, "0.19.3", {}, Readiness::needsUpdate("0.19.3")},
        {true, "0.20.0", {"gemma4:e2b"}, Readiness::ready()},
        {false, "0.20.0", {"llama3"}, Readiness::needsModel()},
        {true, "0.20.0", {}, Readiness::needsModel()},
        {true, "0.21.0-rc2", {"gemma4:e2b"}, Readiness::ready()},
    };
    for (const auto& [installed, version, models, setup] : cases) {
        EXPECT_EQ(Ollama::setup(installed, version, models, Ollama::defaultModel), setup) << version.value_or("none");
    }
    // The version held by needsUpdate is part of equality; otherwise the table above could not
    // notice a wrong one.
    EXPECT_NE(Readiness::needsUpdate("0.19.3"), Readiness::needsUpdate("0.19.4"));
    EXPECT_NE(Readiness::notRunning(), Readiness::notInstalled());
}

TEST(Ollama, ReadsDownloadLines) {
    using Ollama::PullEvent;
    // An empty optional means the line is no JSON object. An object without usable fields is still
    // an event, with its defaults, and extra keys such as digest are ignored.
    const std::pair<std::string_view, std::optional<PullEvent>> lines[] = {
        {R"({"status":"pulling manifest"})", PullEvent{"pulling manifest"}},
        {R"({"status":"pulling 6a0746a1ec1a","digest":"sha256:6a07","total":100,"completed":50})",
         PullEvent{"pulling 6a0746a1ec1a", 100, 50, std::nullopt}},
        {R"({"error":"pull model manifest: file does not exist"})",
         PullEvent{"", std::nullopt, std::nullopt, "pull model manifest: file does not exist"}},
        {R"({"status":7,"total":"100","completed":null,"error":false})", PullEvent{}},  // wrong types read as missing
        {R"({})", PullEvent{}},
        {R"(["status","success"])", std::nullopt},
        {R"("success")", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, event] : lines) EXPECT_EQ(PullEvent::parse(line), event) << line;
}

TEST(Ollama, DownloadFractionIsCappedAndNeedsAPositiveTotal) {
    using Ollama::PullEvent;
    // 120 of 100 is capped at 1.0. A total of 0 would mean dividing by zero, so it gives no
    // fraction, just like a negative total or a missing number.
    const std::pair<PullEvent, std::optional<double>> cases[] = {
        {{"pulling", 100, 50, {}}, 0.5},
        {{"pulling", 100, 120, {}}, 1.0},
        {{"pulling", 0, 0, {}}, std::nullopt},
        {{"pulling", -5, 1, {}}, std::nullopt},
        {{"pulling", 100, std::nullopt, {}}, std::nullopt},
        {{"pulling", std::nullopt, 10, {}}, std::nullopt},
        {{"pulling", 100, -10, {}}, -0.1},  // no lower bound
    };
    for (const auto& [event, fraction] : cases)
        EXPECT_EQ(event.fraction(), fraction) << ::testing::PrintToString(event.total);
}

}  // namespace
}  // namespace tolva
