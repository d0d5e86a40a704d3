/*
 * Exercises two stores of the filter's configuration, one kept in a JSON file and one reached over
 * the filter's socket, and the check that tells whether a running program's file was replaced.
 * Both stores answer through a callback, so a shared helper runs the manual GUI queue until the
 * outcome is in. The link store talks to a fake server in the same process, while the last test
 * watches a real child process through /proc.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <optional>

#include "json/JSON.h"
#include "link/FileFilterConfigurationStore.h"
#include "link/LinkFilterConfigurationStore.h"
#include "link/ReplacedProgram.h"
#include "scheduling/ManualGuiQueue.h"
#include "support/FakeFilterServer.h"
#include "support/LinkTestSupport.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

using tolva::ContentFilterConfiguration;
using Loaded = std::expected<ContentFilterConfiguration, std::string>;
using Saved = std::expected<void, std::string>;

const ContentFilterConfiguration off{.providerConfiguration = ContentFilterConfiguration::Provider{},
                                     .localizedDescription = "Sentora",
                                     .isEnabled = false};

// Runs a store's operation and gives its outcome once it completes on `gui` (or at once).
template <class Outcome, class Operation>
std::optional<Outcome> outcomeOf(ManualGuiQueue& gui, Operation operation) {
    // Empty means that the callback never ran, which callers can tell apart from a completed
    // failure, where the inner expected holds an error.
    std::optional<Outcome> outcome;
    operation([&](Outcome result) { outcome = std::move(result); });
    gui.runUntil([&] { return outcome.has_value(); });
    return outcome;
}

TEST(FileFilterConfigurationStore, KeepsWhatIsSavedAndSaysWhyItCannot) {
    tolva::testing::TemporaryFolder folder;
    ManualGuiQueue gui;
    FileFilterConfigurationStore store(folder / "content-filter.json");
    const auto load = [&] { return outcomeOf<Loaded>(gui, [&](auto done) { store.load(std::move(done)); }); };
    // The target store is a parameter so that the store with the impossible path below can use the
    // same helper.
    const auto save = [&](FileFilterConfigurationStore& into, const ContentFilterConfiguration& configuration) {
        return outcomeOf<Saved>(gui, [&](auto done) { into.save(configuration, std::move(done)); });
    };

    EXPECT_EQ(load(), Loaded(ContentFilterConfiguration::installed()));  // never saved: on
    EXPECT_EQ(save(store, off), Saved());
    EXPECT_EQ(load(), Loaded(off));

    // JSON cut off in the middle of `true`. The load must report an error here and not fall back
    // to the installed configuration, as it does when nothing was saved.
    std::ofstream(folder / "content-filter.json") << "{\"isEnabled\": tru";
    const auto unreadable = load();
    // The first half says that the load completed, the second that it failed; only then may
    // error() be read.
    ASSERT_TRUE(unreadable && !*unreadable);
    EXPECT_NE(unreadable->error().find("can't be read"), std::string::npos);

    // Nothing can be created below a regular file, not even by root, so this save fails whatever
    // user runs the test.
    FileFilterConfigurationStore nowhere(folder / "content-filter.json" / "below-a-file.json");
    const auto unsaved = save(nowhere, off);
    ASSERT_TRUE(unsaved && !*unsaved);
    EXPECT_NE(unsaved->error().find("can't be saved"), std::string::npos);
}

// Points a link store at a socket in its own folder and expects this test program at the other
// end, because the fake server runs in this process. Nothing listens there until a test makes a
// server.
struct LinkStoreFixture {
    tolva::testing::SocketFolder folder;
    std::shared_ptr<ManualGuiQueue> gui = std::make_shared<ManualGuiQueue>();
    // An optional, so that a test can destroy the store while an operation is still under way.
    std::optional<LinkFilterConfigurationStore> store{
        std::in_place, folder.socket(), tolva::testing::requirementFor(tolva::testing::thisProgram()), gui};

    std::optional<Loaded> load() {
        return outcomeOf<Loaded>(*gui, [&](auto done) { store->load(std::move(done)); });
    }
    std::optional<Saved> save(const ContentFilterConfiguration& configuration) {
        return outcomeOf<Saved>(*gui, [&](auto done) { store->save(configuration, std::move(done)); });
    }
};

TEST(LinkFilterConfigurationStore, LoadsAndSavesThroughTheFilterService) {
    LinkStoreFixture fixture;
    FakeFilterServer filter(fixture.folder.socket());
    filter.configuration = tolva::JSON::textOf(tolva::JSON::encode(off));
    EXPECT_EQ(fixture.load(), Loaded(off));

    EXPECT_EQ(fixture.save(ContentFilterConfiguration::installed()), Saved());
    filter.saveReply = "cannot turn the filter on: the queue is taken";
    EXPECT_EQ(fixture.save(ContentFilterConfiguration::installed()),
              Saved(std::unexpected(std::string("cannot turn the filter on: the queue is taken"))));
    const auto saved = "saveFilterConfiguration:reply: " +
                       tolva::JSON::textOf(tolva::JSON::encode(ContentFilterConfiguration::installed()));
    // The refused save is listed too: saveReply changes the answer, not what the client sends.
    EXPECT_EQ(filter.pushes.waitFor(2), (std::vector<std::string>{saved, saved}));

    // Well-formed JSON with a number where a boolean belongs, so the failure comes from decoding
    // and not from parsing.
    filter.configuration = "{\"isEnabled\": 1}";
    const auto unreadable = fixture.load();
    ASSERT_TRUE(unreadable && !*unreadable);
    EXPECT_NE(unreadable->error().find("can't read"), std::string::npos);
    // Each operation had a connection of its own, and none is left open.
    EXPECT_EQ(filter.gone.waitFor(4).size(), 4u);
}

TEST(LinkFilterConfigurationStore, WithoutAFilterServiceEveryOperationFailsAndAGoneStoreCompletesNothing) {
    LinkStoreFixture fixture;
    const auto loaded = fixture.load();
    ASSERT_TRUE(loaded && !*loaded);
    EXPECT_NE(loaded->error().find("can't reach its filter service"), std::string::npos);
    const auto saved = fixture.save(off);
    ASSERT_TRUE(saved && !*saved);

    bool completed = false;
    fixture.store->load([&](Loaded) { completed = true; });
    fixture.store.reset();
    // Proves that a delivery was queued. Without this wait `completed` could stay false merely
    // because nothing had arrived yet.
    EXPECT_TRUE(fixture.gui->waitForPending(1));
    fixture.gui->runPending();
    EXPECT_FALSE(completed);
}

// An update installs a new file over a program while it runs (or removes it): the program that
// runs is then no longer the one at its path, which is what the filter's peer check refuses.
TEST(ReplacedProgram, TellsAProgramWhoseFileWasReplacedOrRemovedWhileItRuns) {
    tolva::testing::TemporaryFolder folder;
    const auto program = folder / "sleeper";
    std::filesystem::copy_file("/bin/sleep", program);
    const std::string path = program.string();
    char* const arguments[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ), 0);
    // The kernel ties this link to the file the process was started from, even after another file
    // takes over the path.
    const auto executable = std::filesystem::path("/proc") / std::to_string(child) / "exe";

    EXPECT_FALSE(programReplaced(executable)) << "the file it started from is still there";
    EXPECT_FALSE(programReplaced("/proc/self/exe"));
    // Replaced as a package manager does: a new file renamed over the old name.
    std::filesystem::copy_file("/bin/sleep", folder / "sleeper.new");
    // The path now leads to a new inode while the child still runs from the old one.
    std::filesystem::rename(folder / "sleeper.new", program);
    EXPECT_TRUE(programReplaced(executable)) << "a new file at its path";
    std::filesystem::remove(program);
    EXPECT_TRUE(programReplaced(executable)) << "its file removed";
    // A path that can't be looked up counts as not replaced.
    EXPECT_FALSE(programReplaced(folder / "no-such-process")) << "nothing to tell";

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace sentora
