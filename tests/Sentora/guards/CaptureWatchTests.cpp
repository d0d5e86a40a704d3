/*
 * Steps a capture watch by hand: a test sets the scripted reading, optionally feeds traffic into
 * the store, calls look() and then checks the live sessions, the history or the saved JSON. A
 * session opens at the look that finds a device in use and moves to the history at the look that
 * finds it idle, so traffic must arrive between those two to count. The final test needs no watch
 * and puts its questions straight to the permissions object.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <sstream>

#include "guards/CaptureWatchFixture.h"
#include "json/JSON.h"

namespace sentora {
namespace {

// Gives an empty string when the file can't be opened, so a save that never happened shows up as a
// failed comparison.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CaptureWatch, ASessionCountsOnlyTheTrafficItsAppMadeWhileItLasted) {
    WatchFixture fixture;
    auto& watch = fixture.watch();
    const auto before = tolva::UUID::random();
    // These 1,000 bytes in and 500 out precede the session and become the flow's baseline, to be
    // subtracted later.
    traffic(fixture.store, "old.example", 1'000, 500, "curl", before);
    traffic(fixture.store, "elsewhere.example", 0, 9'000, "other");
    QSignalSpy activeChanges(&watch, &CaptureWatch::activeChanged);

    fixture.reading = {.cameraOn = true, .cameraUsers = {40}};
    fixture.look();
    ASSERT_EQ(watch.active().size(), 1u);
    // This reference is used only up to the next look; afterwards the session is fetched anew as
    // `counted`.
    const auto& live = watch.active()[0];
    EXPECT_EQ(live.device, tolva::CaptureDevice::camera);
    EXPECT_EQ(live.attribution, tolva::CaptureAttribution::exact);
    EXPECT_EQ(live.user->name, "curl");
    EXPECT_EQ(live.bytes, tolva::CaptureBytes{});
    EXPECT_EQ(activeChanges.size(), 1);

    fixture.look();
    EXPECT_EQ(activeChanges.size(), 1) << "nothing changed, nothing told";

    // A closing event carries the flow's running totals, not an increase: 1,400 - 1,000 = 400 in
    // and 500 - 500 = 0 out belong to the session.
    fixture.store.ingest(
        {{.kind = tolva::FlowEvent::Kind::closed, .flow = before, .host = "old.example", .in = 1'400, .out = 500}});
    traffic(fixture.store, "new.example", 50, 7'000);
    fixture.look();
    const auto& counted = watch.active().at(0);
    // 400 + 50 in and 0 + 7,000 out; the 9,000 bytes of "other" stay out because that app isn't
    // the camera's user.
    EXPECT_EQ(counted.bytes, (tolva::CaptureBytes{450, 7'000}));
    ASSERT_EQ(counted.destinations.size(), 2u);
    EXPECT_EQ(counted.destinations[0].name, "new.example") << "the largest first";
    EXPECT_EQ(counted.destinations[1].bytes, (tolva::CaptureBytes{400, 0}));
    EXPECT_EQ(watch.sessions().size(), 2u) << "both hosts of the capturing app";

    fixture.reading = {};
    fixture.look();
    EXPECT_TRUE(watch.active().empty());
    ASSERT_EQ(watch.history().size(), 1u);
    EXPECT_TRUE(watch.history()[0].end);
    EXPECT_EQ(watch.history()[0].bytes, (tolva::CaptureBytes{450, 7'000}));
    EXPECT_TRUE(watch.sessions().empty());
}

TEST(CaptureWatch, ANewerReadingIsLookedAtWithoutWaitingForTheNextLook) {
    WatchFixture fixture;
    auto& watch = fixture.watch();
    fixture.look();
    fixture.reading = {.cameraOn = true, .cameraUsers = {41}};
    // Calling an empty std::function throws, so this first makes sure that the watch registered
    // its callback.
    ASSERT_TRUE(fixture.sensorsChanged);
    // The clock stands still and look() isn't called, so the session checked next can come only
    // from the callback taking its own reading.
    fixture.sensorsChanged();
    ASSERT_EQ(watch.active().size(), 1u);
    EXPECT_EQ(watch.active()[0].user->name, "talk");
}

TEST(CaptureWatch, TheHistoryKeepsTheNewest200AndASessionItsLargest20Destinations) {
    QTemporaryDir folder;
    // The "Sentora" folder doesn't exist yet in the fresh temporary one, so saving has to create
    // it.
    const auto file = std::filesystem::path(folder.path().toStdString()) / "Sentora" / "capture-sessions.json";
    {
        // The inner block destroys this watch before the file is decoded and a second watch opens
        // it.
        WatchFixture fixture(file);
        auto& watch = fixture.watch();
        fixture.reading = {.cameraOn = true, .cameraUsers = {40}};
        fixture.look();
        // Sizes run from 100 to 124 bytes. The 20 largest are d24 down to d5, while the total
        // still covers all 25: 25 × 100 + (0 + 1 + … + 24) = 2,800.
        for (int i = 0; i < 25; ++i) {
            traffic(fixture.store, "d" + std::to_string(i) + ".example", 100u + i, 0);
        }
        fixture.reading = {};
        fixture.look();
        const auto& first = watch.history().at(0);
        ASSERT_EQ(first.destinations.size(), 20u);
        EXPECT_EQ(first.destinations.front().name, "d24.example");
        EXPECT_EQ(first.destinations.back().name, "d5.example");
        EXPECT_EQ(first.bytes.in, 2'500u + 300u) << "every destination counts in the total";

        // With the curl session above this makes 201, one more than the history holds.
        for (int i = 0; i < 200; ++i) fixture.cameraSession(41);
        EXPECT_EQ(watch.history().size(), 200u);
        EXPECT_EQ(watch.history().back().user->name, "talk") << "the oldest went";
    }
    // The span borrows from a temporary string that lives until this statement ends, which covers
    // the decoding; a span kept in its own variable would dangle. Pointer and length come from two
    // separate reads, which agree because no watch is writing now.
    const auto stored = tolva::JSON::decode<std::vector<tolva::CaptureSession>>(
        std::span(reinterpret_cast<const std::uint8_t*>(contents(file).data()), contents(file).size()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 200u);

    WatchFixture reopened(file);
    EXPECT_EQ(reopened.watch().history(), *stored) << "read back at the next start";
    // Clearing rewrites the file as an empty list instead of deleting it.
    reopened.watch().clearHistory();
    EXPECT_TRUE(reopened.watch().history().empty());
    EXPECT_EQ(contents(file), "[]");
}

TEST(CaptureWatch, AnUnreadableHistoryIsAnEmptyOneAndTheNextSessionWritesItAfresh) {
    QTemporaryDir folder;
    const auto file = std::filesystem::path(folder.path().toStdString()) / "capture-sessions.json";
    // Valid JSON, but not a valid session. The unnamed stream closes at the end of the statement,
    // so the text is on disk before the watch reads it.
    std::ofstream(file) << R"([{"id":"not a session"}])";
    WatchFixture fixture(file);
    EXPECT_TRUE(fixture.watch().history().empty());
    fixture.cameraSession(40);
    EXPECT_EQ(fixture.watch().history().size(), 1u);
    EXPECT_TRUE(contents(file).starts_with(R"([{"id":")"));
}

TEST(CaptureWatch, QuitReachesOnlyALiveSessionsOwnProcess) {
    WatchFixture fixture;
    auto& watch = fixture.watch();
    fixture.reading = {.microphoneUsers = {{41, "talk"}}};
    fixture.look();
    ASSERT_EQ(watch.active().size(), 1u);
    // A copy, so it can still be handed to quitApp after the watch's own list changes.
    const auto live = watch.active()[0];

    // The id passed to a new process of the same program: its start differs, so it is not asked.
    fixture.processes[41] = program(41, "talk", 900);
    EXPECT_EQ(watch.quitApp(live), "talk didn't quit. It may be asking to save something.");
    EXPECT_TRUE(fixture.quits.empty());

    // The start time is back to 500, matching the stamp taken when the session began.
    fixture.processes[41] = program(41, "talk");
    EXPECT_EQ(watch.quitApp(live), std::nullopt);
    EXPECT_EQ(fixture.quits, std::vector<std::int32_t>{41});

    fixture.reading = {};
    fixture.look();
    // Process 41 is still listed with a matching stamp, so the refusal rests on the session having
    // ended, not on the process check.
    const auto ended = watch.history().at(0);
    EXPECT_EQ(watch.quitApp(ended),
              "talk isn't using the camera or microphone now, so Vigila can't be sure which program to quit.");
    EXPECT_EQ(fixture.quits.size(), 1u) << "an ended session's id is never signalled";

    // This session has ended too, yet the answer is about the unknown app: a missing user is
    // checked first.
    tolva::CaptureSession nobody = ended;
    nobody.user.reset();
    EXPECT_EQ(watch.quitApp(nobody), "Vigila couldn't tell which app this is, so it changed nothing.");
}

TEST(CaptureWatch, AnUnsandboxedAppHasNoPermissionToTakeAway) {
    const tolva::CaptureUser user{.pid = 41, .bundleID = "talk", .path = "/usr/bin/talk", .name = "Talk"};
    // No bus connection goes by this name, so both answers have to come without reaching a portal.
    PortalCapturePermissions permissions(QDBusConnection(QStringLiteral("none")));
    // The outer optional tells whether the callback ran, the inner one whether it brought a
    // message.
    std::optional<std::optional<std::string>> answer;
    permissions.reset(tolva::CaptureDevice::camera, user, [&](std::optional<std::string> text) { answer = text; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer,
              "Talk runs outside a sandbox, where this system asks no permission for the camera or "
              "microphone, so there is nothing to take away. Quit it or block its internet instead.");

    auto sandboxed = user;
    // The team ID makes the app count as sandboxed, which gets it past the first answer; the
    // bundle ID with its leading dash is then refused as an app's name.
    sandboxed.teamID = "flatpak";
    sandboxed.bundleID = "-rf";
    answer.reset();
    permissions.reset(tolva::CaptureDevice::microphone, sandboxed,
                      [&](std::optional<std::string> text) { answer = text; });
    EXPECT_EQ(*answer, "Vigila couldn't tell which app this is, so it changed nothing.");
}

}  // namespace
}  // namespace sentora
