/*
 * Ties camera and microphone use to apps and their traffic. CaptureMatcher decides which app
 * identities belong to the process that holds a device, CaptureTraffic measures how far byte
 * counters have grown since a baseline and writes totals into one session, and CaptureActions
 * builds commands for the privacy settings and for resetting a permission. The three parts
 * exchange plain values, so each is tested with tables of inputs and expected results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/CaptureActions.h"
#include "capture/CaptureMatcher.h"
#include "capture/CaptureTraffic.h"

namespace tolva {
namespace {

using Strings = std::vector<std::string>;

// Leaves the three members that matching compares to the caller; the number and the name stay
// fixed, so they cannot explain a difference between cases.
CaptureUser captureUser(std::optional<std::string> bundleID, std::optional<std::string> teamID,
                        std::optional<std::string> path) {
    return CaptureUser{42, std::move(bundleID), std::move(teamID), std::move(path), "App"};
}

AppIdentity identity(std::optional<std::string> signingID, std::optional<std::string> teamID, std::string path) {
    return AppIdentity{std::move(signingID), std::move(teamID), std::move(path), false, false};
}

TEST(CaptureMatcher, FindsTheOutermostAppBundle) {
    // The search runs from the left and stops at the first path component ending in .app, so a
    // helper nested in Suite.app belongs to the suite. The ending is case-sensitive and needs its
    // dot: neither Talk.APP nor a folder called app counts.
    const struct {
        const char* path;
        std::optional<std::string> bundle;
    } cases[] = {
        {"/Applications/Talk.app/Contents/MacOS/Talk", "/Applications/Talk.app"},
        {"/Applications/Talk.app", "/Applications/Talk.app"},
        {"/Applications/Suite.app/Contents/Helpers/Meet.app/Contents/MacOS/Meet", "/Applications/Suite.app"},
        {"/usr/bin/arecord", std::nullopt},
        {"/Applications/Talk.APP/Contents/MacOS/Talk", std::nullopt},
        {"/opt/app/bin/talk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptureMatcher::appBundlePath(c.path), c.bundle) << c.path;
}

TEST(CaptureMatcher, DecidesWhetherACaptureUserIsTheAppInTraffic) {
    const std::string talkPath = "/Applications/Talk.app/Contents/MacOS/Talk";
    // One matching rule is enough: equal teams, the same outermost bundle or program file, or
    // related identifiers. Different teams therefore do not rule out a match by path. The team
    // flatpak is an exception, as unrelated apps carry it, and empty values match nothing.
    // Identifiers may extend each other in either direction, but just at a dot: org.talk.helper
    // belongs to org.talk, org.talkative does not.
    const struct {
        CaptureUser user;
        AppIdentity identity;
        bool same;
        const char* what;
    } cases[] = {
        {captureUser(std::nullopt, "TEAM1", "/a"), identity(std::nullopt, "TEAM1", "/b"), true,
         "equal teams, different paths"},
        {captureUser(std::nullopt, "", "/a"), identity(std::nullopt, "", "/b"), false, "two empty teams"},
        {captureUser(std::nullopt, "TEAM1", talkPath), identity(std::nullopt, "TEAM2", "/Applications/Talk.app"), true,
         "different teams do not stop the bundle test"},
        {captureUser(std::nullopt, std::nullopt, std::nullopt), identity(std::nullopt, std::nullopt, "/usr/bin/talk"),
         false, "nothing to compare"},
        {captureUser(std::nullopt, std::nullopt, "/usr/bin/talk"),
         identity(std::nullopt, std::nullopt, "/usr/bin/talk"), true, "the same program file outside a bundle"},
        {captureUser(std::nullopt, std::nullopt, "/usr/bin/talk"),
         identity(std::nullopt, std::nullopt, "/usr/bin/talkd"), false, "another program file"},
        {captureUser("org.talk.Talk", "flatpak", "/a"), identity("org.notes.Notes", "flatpak", "/b"), false,
         "two Flatpak apps share only their publisher"},
        {captureUser("org.talk", std::nullopt, std::nullopt), identity("org.talk", std::nullopt, "/x"), true,
         "equal identifiers"},
        {captureUser("org.talk", std::nullopt, std::nullopt), identity("org.talk.helper", std::nullopt, "/x"), true,
         "signing identifier extends the bundle identifier"},
        {captureUser("org.talk.audio", std::nullopt, std::nullopt), identity("org.talk", std::nullopt, "/x"), true,
         "bundle identifier extends the signing identifier"},
        {captureUser("org.talk", std::nullopt, std::nullopt), identity("org.talkative", std::nullopt, "/x"), false,
         "a longer prefix without the dot"},
        {captureUser("org.Talk", std::nullopt, std::nullopt), identity("org.talk", std::nullopt, "/x"), false,
         "case differs"},
        {captureUser("", std::nullopt, std::nullopt), identity("", std::nullopt, "/x"), false, "empty identifiers"},
    };
    for (const auto& c : cases) EXPECT_EQ(CaptureMatcher::isSameApp(c.user, c.identity), c.same) << c.what;
}

TEST(CaptureMatcher, MatchKeepsTheFirstIdentityOfEachAppKey) {
    const auto user = captureUser("org.talk", "TEAM1", std::nullopt);
    // The second and third differ in their path alone and share an app key, so one of them must
    // go. The updater matches through its team but has a key of its own and stays.
    const std::vector<AppIdentity> identities = {
        identity("org.other", "TEAM2", "/x"),
        identity("org.talk", "TEAM1", "/Applications/Talk.app/Contents/MacOS/Talk"),
        identity("org.talk", "TEAM1", "/Applications/Talk 2.app/Contents/MacOS/Talk"),  // same key
        identity("org.talk.updater", "TEAM1", "/x"),
    };
    // The result follows the input order, so the caller's ordering decides which identity stands
    // for an app.
    EXPECT_EQ(CaptureMatcher::match(user, identities), (std::vector{identities[1], identities[3]}));
}

TEST(CaptureTraffic, GroupsGrowthSinceTheBaseline) {
    using Counters = CaptureTraffic::Counters<std::string>;
    // Each direction is compared on its own, and a counter that went down gives 0 instead of
    // wrapping around: shrank goes from 500/500 to 20/600 and yields 0/100.
    const Counters baseline = {
        {"grew", {100, 10}}, {"shrank", {500, 500}}, {"same", {7, 7}}, {"gone", {1, 1}}, {"half", {50, 5}}};
    const Counters current = {
        {"grew", {150, 40}}, {"shrank", {20, 600}}, {"same", {7, 7}}, {"new", {3, 4}}, {"half", {10, 1}}};
    // Entries without growth in either direction are dropped, which removes same and half. A key
    // missing from the baseline counts in full, and one missing from the current counters is
    // ignored.
    const Counters expected = {{"grew", {50, 30}}, {"shrank", {0, 100}}, {"new", {3, 4}}};
    const auto growth = CaptureTraffic::group(baseline, current);
    EXPECT_EQ(growth, expected);
    // 50 + 0 + 3 = 53 in one direction and 30 + 100 + 4 = 134 in the other.
    EXPECT_EQ(CaptureTraffic::total(growth), (CaptureBytes{53, 134}));
    EXPECT_EQ(CaptureTraffic::total(Counters{}), CaptureBytes{});
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // The sum stops at the largest value; plain unsigned addition would wrap to 0 here. The other
    // direction is still added normally.
    EXPECT_EQ(CaptureTraffic::total(Counters{{"a", {most, 1}}, {"b", {1, 1}}}), (CaptureBytes{most, 2}));
}

TEST(CaptureTraffic, ApplyWritesIntoTheSessionWithThatId) {
    std::vector<CaptureSession> sessions = {
        CaptureSession::opened(UUID::random(), CaptureDevice::camera, std::nullopt, CaptureAttribution::unknown,
                               Date{1}),
        CaptureSession::opened(UUID::random(), CaptureDevice::microphone, std::nullopt, CaptureAttribution::unknown,
                               Date{2}),
    };
    // A copy taken before any call, since apply changes the sessions in place.
    const auto before = sessions;
    const std::vector<CaptureDestination> destinations = {{"meet.example.org", "Example", "DE", {5, 6}}};
    // A random id belongs to no session, so the call must leave the list as it is and add nothing.
    CaptureTraffic::apply(UUID::random(), {5, 6}, destinations, sessions);
    EXPECT_EQ(sessions, before);

    CaptureTraffic::apply(sessions[1].id, {5, 6}, destinations, sessions);
    // Guards against writing by position or into every session: the camera session comes first and
    // has to stay untouched.
    EXPECT_EQ(sessions[0], before[0]);
    EXPECT_EQ(sessions[1].bytes, (CaptureBytes{5, 6}));
    EXPECT_EQ(sessions[1].destinations, destinations);
}

TEST(CaptureActions, ResetArgumentsOnlyForPlainDottedIdentifiers) {
    // The identifier becomes a command argument, so it needs at least one dot, may hold ASCII
    // letters, digits, dots, hyphens and underscores, and must not begin with a hyphen, which a
    // tool could read as an option. Anything else gives no arguments at all instead of a
    // cleaned-up identifier.
    const struct {
        std::optional<std::string> bundleID;
        CaptureDevice device;
        std::optional<Strings> arguments;
    } cases[] = {
        {"org.example.Talk", CaptureDevice::camera, Strings{"reset", "Camera", "org.example.Talk"}},
        {"org.example-app_2.Talk", CaptureDevice::microphone, Strings{"reset", "Microphone", "org.example-app_2.Talk"}},
        {std::nullopt, CaptureDevice::camera, std::nullopt},
        {"", CaptureDevice::camera, std::nullopt},
        {"-org.example", CaptureDevice::camera, std::nullopt},
        {"orgexample", CaptureDevice::camera, std::nullopt},
        {"org.example Talk", CaptureDevice::camera, std::nullopt},
        {"org.example/Talk", CaptureDevice::camera, std::nullopt},
        {"org.exämple", CaptureDevice::camera, std::nullopt},
        {"org.example;rm", CaptureDevice::camera, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CaptureActions::resetPermissionArguments(c.device, c.bundleID), c.arguments)
            << c.bundleID.value_or("(none)");
    }
}

TEST(CaptureActions, SettingsOpenTheDevicesPrivacyPageAndResetIsUnavailable) {
    // Program and page are separate list entries, so no shell has to split them.
    EXPECT_EQ(CaptureActions::privacySettingsCommand(CaptureDevice::camera),
              (Strings{"gnome-control-center", "camera"}));
    EXPECT_EQ(CaptureActions::privacySettingsCommand(CaptureDevice::microphone),
              (Strings{"gnome-control-center", "microphone"}));
    // Fails even for an identifier that the argument check accepts, so callers must handle the
    // error and cannot rely on the reset.
    const auto reset = CaptureActions::resetPermission(CaptureDevice::microphone, "org.example.Talk");
    // Has to stop the test here, because the next line reads an error that a successful result
    // would not hold.
    ASSERT_FALSE(reset);
    EXPECT_NE(reset.error().message.find("microphone"), std::string::npos);
}

}  // namespace
}  // namespace tolva
