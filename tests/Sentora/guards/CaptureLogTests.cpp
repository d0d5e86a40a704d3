/*
 * Checks the camera and microphone log: the sentences of a row, then the log's list and its
 * actions. The row tests build sessions by hand and compare the English texts. The log tests drive
 * a watch by setting a reading and calling look, which opens or ends sessions; the log reads them
 * from the watch, and its block action writes to the rule store. Actions answer through the
 * outcome signal. Session ids are read anew for each step, because a session moves from active to
 * history when it ends.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "guards/CaptureLogState.h"
#include "guards/CaptureRowTexts.h"
#include "guards/CaptureWatchFixture.h"
#include "rules/RuleStore.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

const tolva::Locale english("en_US");

tolva::CaptureSession session(tolva::CaptureDevice device, std::optional<std::string> name,
                              tolva::CaptureAttribution attribution, std::optional<double> length) {
    std::optional<tolva::CaptureUser> user;
    if (name) user = tolva::CaptureUser{.pid = 41, .name = *name};
    auto made =
        tolva::CaptureSession::opened(tolva::UUID::random(), device, user, attribution, tolva::Date{1'700'000'000});
    if (length) made.end = made.start.addingSeconds(*length);
    made.bytes = {500, 2'000};
    return made;
}

tolva::CaptureDestination to(std::string name, std::optional<std::string> company = {},
                             std::optional<std::string> country = {}) {
    return {.name = std::move(name), .company = std::move(company), .country = std::move(country)};
}

TEST(CaptureRowTexts, TheRowSaysWhichDeviceWhichAppAndHowSureLiveOrEnded) {
    using enum tolva::CaptureDevice;
    using enum tolva::CaptureAttribution;
    // 3'725 seconds after the start: 3'600 + 120 + 5, shown as 1h 2m 5s for the session still
    // running.
    const auto now = tolva::Date{1'700'000'000 + 3'725};
    const auto guessed = session(camera, "Zoom", likely, std::nullopt);
    EXPECT_EQ(CaptureRowTexts::headline(guessed), "Camera on: probably Zoom");
    EXPECT_EQ(CaptureRowTexts::detailLine(guessed, now, "UTC", english),
              "For 1h 2m 5s. Meanwhile it sent 2.0 kB and received 500 bytes.");

    const auto nobody = session(microphone, std::nullopt, unknown, 45);
    EXPECT_EQ(CaptureRowTexts::headline(nobody), "Microphone: an app Vigila couldn't identify");
    const auto ended = CaptureRowTexts::detailLine(nobody, now, "UTC", english);
    // 1'700'000'000 is 22:13:20 UTC on that day, 10:13 in the twelve-hour form. The check stops
    // there and leaves open how the part of the day is written.
    EXPECT_TRUE(ended.starts_with("Nov 14, 2023, 10:13")) << ended;
    EXPECT_TRUE(ended.ends_with(", for 45s. It sent 2.0 kB and received 500 bytes meanwhile.")) << ended;

    EXPECT_EQ(CaptureRowTexts::headline(session(microphone, "Talk", exact, 1)), "Microphone: Talk");
    EXPECT_EQ(CaptureRowTexts::headline(session(camera, "Cheese", exact, std::nullopt)), "Camera on: Cheese");
}

TEST(CaptureRowTexts, DestinationsShowTheirCompanyAndCountryAndTheFirstFourOfThem) {
    EXPECT_EQ(CaptureRowTexts::destinationLabel(to("zoom.us", "Zoom Video", "DE"), english), "Zoom Video, Germany");
    EXPECT_EQ(CaptureRowTexts::destinationLabel(to("zoom.us"), english), "zoom.us");

    auto live = session(tolva::CaptureDevice::camera, "Zoom", tolva::CaptureAttribution::exact, std::nullopt);
    EXPECT_EQ(CaptureRowTexts::destinationsLine(live, english), "") << "no destinations, no line";
    live.destinations = {to("a.example"), to("b.example"), to("c.example", {}, "FR"), to("d.example")};
    EXPECT_EQ(CaptureRowTexts::destinationsLine(live, english),
              "To a.example · b.example · c.example, France · d.example");
    // A fifth destination is counted, not named: 5 - 4 = 1 more.
    live.destinations.push_back(to("e.example"));
    EXPECT_EQ(CaptureRowTexts::destinationsLine(live, english),
              "To a.example · b.example · c.example, France · d.example and 1 more");
}

// The log over a watch with a camera session of curl, ended, and its microphone session, live.
struct LogFixture {
    // Delegates with a working store in memory; a test passes an Opened with an error instead to
    // make saving fail.
    LogFixture() : LogFixture(RuleStore::Opened{tolva::testing::inMemoryDatabase(), std::nullopt}) {}
    explicit LogFixture(RuleStore::Opened opened)
        : rules(std::move(opened), RuleStore::Machine{}, watch.store.scheduler, {}) {
        // Process 40 holds the camera in this look and not in the one after the traffic, so a
        // camera session opens and ends. The traffic has to come between the two looks to count as
        // this session's destination.
        watch.reading = {.cameraOn = true, .cameraUsers = {40}};
        watch.look();
        traffic(watch.store, "zoom.example", 100, 4'000);
        watch.reading = {};
        watch.look();
        watch.reading = {.microphoneUsers = {{40, "curl"}}};
        watch.look();
        log.setDesktop(
            [](const std::string& name) -> std::optional<std::string> {
                if (name != "gnome-control-center") return std::nullopt;
                return "/usr/bin/" + name;
            },
            [this](const std::vector<std::string>& command) {
                launched.push_back(command);
                return true;
            });
        log.setFormat(english, "UTC");
        log.setCapture(&watch.watch());
        log.setRules(&rules);
        log.setScheduler(&watch.store.scheduler);
    }
    // The id of the first live session at the time of the call, so it can name another session
    // after a further look. With no live session, at throws.
    QString liveID() const { return watch.made->active().at(0).id.uuidString().c_str(); }
    QString endedID() const { return watch.made->history().at(0).id.uuidString().c_str(); }
    // The outcome `action` reports for the session.
    QString outcome(const QString& id, const char* action) {
        // The answer is expected before perform returns, as no event loop runs here. The marker
        // text keeps a missing, repeated or misaddressed outcome apart from an empty one, which is
        // a valid answer.
        QSignalSpy told(&log, &CaptureLogState::outcome);
        log.perform(id, action);
        if (told.size() != 1 || told[0][0].toString() != id) return "(no outcome)";
        return told[0][1].toString();
    }

    // Declared before rules, whose constructor uses the scheduler of this watch's store; members
    // are built in the order they are declared.
    WatchFixture watch;
    RuleStore rules;
    CaptureLogState log;
    std::vector<std::vector<std::string>> launched;
};

TEST(CaptureLog, LiveSessionsComeFirstAndClearingLeavesThem) {
    LogFixture fixture;
    auto& log = fixture.log;
    const auto rows = log.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["headline"].toString(), "Microphone on: curl");
    EXPECT_EQ(rows[1].toMap()["headline"].toString(), "Camera: curl");
    EXPECT_EQ(rows[1].toMap()["destinations"].toString(), "To zoom.example");
    EXPECT_TRUE(log.hasHistory());

    QSignalSpy changed(&log, &CaptureLogState::rowsChanged);
    log.clearHistory();
    EXPECT_FALSE(log.hasHistory());
    ASSERT_EQ(log.rows().size(), 1) << "the live session stays";
    EXPECT_GE(changed.size(), 1);

    // The session ends while the log is open: it moves to the history, and the clear button returns.
    fixture.watch.reading = {};
    fixture.watch.look();
    EXPECT_TRUE(log.hasHistory());
    EXPECT_EQ(log.rows()[0].toMap()["headline"].toString(), "Microphone: curl");
}

TEST(CaptureLog, BlockingMakesOneRulePerAppKeyAndSaysWhenNothingOrFailureStoppedIt) {
    LogFixture fixture;
    const auto confirm = fixture.log.confirmation(fixture.endedID(), "block");
    EXPECT_EQ(confirm["title"], "Block curl's internet?");
    EXPECT_EQ(confirm["button"], "Block");

    EXPECT_EQ(fixture.outcome(fixture.endedID(), "block"),
              "curl can't reach the internet any more. Undo it any time in Rules.");
    ASSERT_EQ(fixture.rules.rules().size(), 1u);
    const auto& rule = fixture.rules.rules().front();
    ASSERT_TRUE(rule.app);
    // The rule names the app by its key, not by process id, and denies it outbound traffic to any
    // address, port and protocol for good.
    EXPECT_EQ(rule.app->appKey(), "system:curl");
    EXPECT_EQ(rule.action, tolva::Action::deny);
    EXPECT_EQ(rule.direction, tolva::Direction::outbound);
    EXPECT_EQ(rule.remote, tolva::RemoteMatcher::any());
    EXPECT_EQ(rule.port, std::nullopt);
    EXPECT_EQ(rule.proto, tolva::NetProto::any);
    EXPECT_EQ(rule.lifetime, tolva::Lifetime::forever());
    EXPECT_EQ(rule.note, "Blocked from the Camera & microphone log");
    // The live session is curl's too, with the same app key, so a second block must not add a
    // second rule.
    fixture.outcome(fixture.liveID(), "block");
    EXPECT_EQ(fixture.rules.rules().size(), 1u) << "blocking twice keeps one rule";

    // An app the connection store has not seen.
    fixture.watch.reading = {.microphoneUsers = {{41, "talk"}}};
    fixture.watch.look();
    // Talk is the newest session; curl's ended in the same look, since the reading no longer lists
    // process 40.
    const QString talk = fixture.watch.made->active().back().id.uuidString().c_str();
    EXPECT_EQ(fixture.outcome(talk, "block"),
              "Vigila hasn't seen talk on the network yet, so there's nothing to block.");
    EXPECT_EQ(fixture.rules.rules().size(), 1u);

    // A store opened with no database and an error text cannot save the rule. Only the start of
    // the sentence is compared, as the reason follows it.
    LogFixture unwritable(RuleStore::Opened{nullptr, "disk I/O error"});
    const auto failed = unwritable.outcome(unwritable.endedID(), "block");
    EXPECT_TRUE(failed.startsWith("Vigila couldn't block curl's internet: ")) << failed.toStdString();
}

TEST(CaptureLog, QuitAndRevokeReportOnlyWhatHappened) {
    LogFixture fixture;
    // The empty text still means that one outcome was sent: none at all would read "(no outcome)".
    EXPECT_EQ(fixture.outcome(fixture.liveID(), "quit"), "") << "a quit that was delivered needs no alert";
    EXPECT_EQ(fixture.watch.quits, std::vector<std::int32_t>{40});
    EXPECT_EQ(fixture.outcome(fixture.endedID(), "quit"),
              "curl isn't using the camera or microphone now, so Vigila can't be sure which program to quit.");
    EXPECT_EQ(fixture.watch.quits.size(), 1u);

    // No look has run since the quit, so the session is still live and liveID still finds it.
    EXPECT_EQ(fixture.outcome(fixture.liveID(), "revoke"),
              "Vigila couldn't tell which app this is, so it changed nothing.")
        << "a watch with no permission store changes nothing";

    // The permission store's answer: nothing on success, else its sentence, shown as it is.
    struct Answering final : CapturePermissions {
        // Holds a reference, so assigning to answer later changes the next reply without a new
        // object; answer must therefore outlive it.
        explicit Answering(std::optional<std::string>& answer) : next(answer) {}
        void reset(tolva::CaptureDevice, const tolva::CaptureUser&, Done done) override { done(next); }
        std::optional<std::string>& next;
    };
    std::optional<std::string> answer;
    WatchFixture granting;
    granting.permissions = std::make_unique<Answering>(answer);
    granting.cameraSession(40);
    CaptureLogState log;
    log.setCapture(&granting.watch());
    QSignalSpy told(&log, &CaptureLogState::outcome);
    const QString ended = granting.made->history().at(0).id.uuidString().c_str();
    log.perform(ended, "revoke");
    answer = PortalCapturePermissions::unsandboxedSentence(granting.made->history().at(0).user.value());
    log.perform(ended, "revoke");
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told[0][1].toString(),
              "Done. The next time curl wants the camera, the desktop will ask you again: choose Deny. If it's using "
              "it right now, quit it to stop.");
    EXPECT_EQ(told[1][1].toString().toStdString(), *answer);
}

TEST(CaptureLog, PrivacySettingsOpenTheDevicesPage) {
    LogFixture fixture;
    EXPECT_TRUE(fixture.log.canOpenPrivacySettings());
    // The page follows the session's device: the live one is a microphone session.
    fixture.log.openPrivacySettings(fixture.liveID());
    EXPECT_EQ(fixture.launched,
              (std::vector<std::vector<std::string>>{{"/usr/bin/gnome-control-center", "microphone"}}));
    fixture.log.setDesktop([](const std::string&) { return std::nullopt; }, {});
    EXPECT_FALSE(fixture.log.canOpenPrivacySettings());
}

}  // namespace
}  // namespace sentora
