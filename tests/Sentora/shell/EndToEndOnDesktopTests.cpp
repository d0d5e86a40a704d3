// The application and the filter together, as a user runs them: answering prompts, the kill
// switch, the Settings window's wait, the autopilot, the World map, quitting, and faults of
// either side.

#include <QElapsedTimer>

#include "shell/EndToEndRun.h"

namespace sentora {
namespace {

using namespace endtoend;

TEST_F(EndToEndOnDesktop, APromptAnsweredFromTheKeyboardDecidesThisAndLaterConnects) {
    int asks = 0;
    QObject::connect(&model().prompts(), &PromptQueue::itemsChanged, [&] { asks += model().prompts().count() > 0; });
    const std::string expectedFetch = "200 " + std::to_string(bodySize);

    // A program of no package connects to a server no rule names: the panel asks, leaning to
    // blocking; the user allows, the connect completes, and the rule is in the store and with the
    // filter.
    auto first = fetch(siteAddress);
    // Keys typed in the panel's first half second were meant for another window: they answer
    // nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->promptPanelWindow() && app_->promptPanelWindow()->isVisible(); },
                                ceilingMs));
    auto* early = app_->promptPanelWindow();
    auto* earlyContent = qobject_cast<PromptWindow*>(early->property("prompt").value<QObject*>());
    ASSERT_NE(earlyContent, nullptr);
    const bool typedEarly = !earlyContent->keysAnswer();
    if (typedEarly) QTest::keyClick(early, Qt::Key_Return);
    auto* panel = promptShown();
    ASSERT_NE(panel, nullptr) << model().prompts().count() << " asks waiting\n" << filter_->errorText();
    if (typedEarly) {
        EXPECT_EQ(model().prompts().count(), 1) << "a key of the first half second answered";
    }
    savePicture(panel, "1-prompt");
    clickAllow(panel);
    ASSERT_FALSE(HasFatalFailure());
    auto fetched = finished(first);
    EXPECT_EQ(fetched.status, 0);
    EXPECT_EQ(fetched.output, expectedFetch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedRule(siteAddress) != nullptr; }, ceilingMs));
    EXPECT_EQ(storedRule(siteAddress)->action, tolva::Action::allow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > 0; }, ceilingMs))
        << filter_->errorText();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, ceilingMs));

    // The same program again: the rule answers, nobody is asked.
    const int asked = asks;
    auto second = fetch(siteAddress);
    fetched = finished(second);
    EXPECT_EQ(fetched.status, 0);
    EXPECT_EQ(fetched.output, expectedFetch);
    EXPECT_EQ(asks, asked);

    // A burst of connections from the ports just used: each is a connection of its own, decided
    // and reported, and the sidebar counts every one (none lost on the way).
    constexpr int burst = 300;
    auto many = connectMany(siteAddress, burst);
    ASSERT_TRUE(QTest::qWaitFor([&] { return many.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                ceilingMs));
    EXPECT_EQ(many.get(), burst);
    const auto own = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto opened = [&]() -> std::int64_t {
        for (const auto& host : model().connections().hosts()) {
            if (host.ip == siteAddress && host.app->path == own) return host.openedCount;
        }
        return 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened() == burst; }, ceilingMs)) << opened() << " opened";
    std::int64_t everyRow = 0;
    for (const auto& host : model().connections().hosts()) everyRow += host.openedCount;
    EXPECT_EQ(model().connections().totalConnections(), everyRow);
    EXPECT_EQ(model().connections().lostEvents(), 0);
    auto* main = mainWindow();
    ASSERT_NE(main, nullptr);
    auto* counts = findNamed(main->contentItem(), "flowCounts");
    ASSERT_NE(counts, nullptr);
    const auto counted = QString::number(everyRow);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return counts->property("text").toString().remove(QRegularExpression("[^0-9 ]")).startsWith(counted + " ");
        },
        ceilingMs))
        << counts->property("text").toString().toStdString() << ", not " << counted.toStdString();
    savePicture(main, "1b-burst-counted");

    // Another server, blocked from the keyboard of a panel that took it by itself (which button
    // Return presses follows the autopilot's lean, learned from the answer above): refused at
    // once, then refused without asking.
    auto blocked = fetch(refusedAddress);
    panel = promptShown();
    ASSERT_NE(panel, nullptr) << filter_->errorText();
    savePicture(panel, "2-prompt-to-block");
    QTest::keyClick(panel, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(finished(blocked).status, curlCouldNotConnect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedRule(refusedAddress) != nullptr; }, ceilingMs));
    EXPECT_EQ(storedRule(refusedAddress)->action, tolva::Action::deny);
    const int askedBeforeRefusal = asks;
    auto again = fetch(refusedAddress);
    EXPECT_EQ(finished(again).status, curlCouldNotConnect);
    EXPECT_EQ(asks, askedBeforeRefusal);

    // The kill switch, from the control centre the tray opens: the allowed server is refused too.
    app_->windows().open("menubar");
    auto* centre = app_->windows().window("menubar");
    ASSERT_NE(centre, nullptr);
    centre->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(centre, ceilingMs));
    auto* killSwitch = findItem(centre->contentItem(), "KestSwitch", "Kill switch");
    ASSERT_NE(killSwitch, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return killSwitch->isEnabled(); }, ceilingMs));
    savePicture(centre, "3-control-centre");
    clickOn(centre, killSwitch);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().firewall().killSwitch(); }, ceilingMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return killSwitch->property("checked").toBool(); }, ceilingMs));
    savePicture(centre, "4-kill-switch-on");
    // The filter keeps the stance it was sent in its folder: once it is there, it decides by it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto stance = tolva::testing::readText(sharedFolder() / "stance.json");
            std::erase_if(stance, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
            return stance.find("\"killSwitch\":true") != std::string::npos;
        },
        ceilingMs));
    auto cut = fetch(siteAddress);
    EXPECT_EQ(finished(cut).status, curlCouldNotConnect);

    // Protection off takes the kill switch with it; the switch cannot come back on, and its row
    // says why.
    const auto click = [&](QQuickItem* item) { clickOn(centre, item); };
    auto* protection = findItem(centre->contentItem(), "KestSwitch", "Protection");
    ASSERT_NE(protection, nullptr);
    click(protection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().firewall().firewallEnabled(); }, ceilingMs));
    EXPECT_FALSE(model().firewall().killSwitch());
    click(killSwitch);
    EXPECT_FALSE(model().firewall().killSwitch());
    EXPECT_NE(findItem(centre->contentItem(), "QQuickText", "Turn the firewall on first."), nullptr);
    savePicture(centre, "4b-protection-off");
    // The main window's card says it too, under its orb, which does not take the click.
    auto* shown = mainWindow();
    ASSERT_NE(shown, nullptr);
    auto* orb = findNamed(shown->contentItem(), "killSwitchOrb");
    ASSERT_NE(orb, nullptr);
    clickOn(shown, orb);
    EXPECT_FALSE(model().firewall().killSwitch());
    EXPECT_NE(findItem(shown->contentItem(), "QQuickText", "Turn the firewall on first."), nullptr);
    savePicture(shown, "4c-protection-off-main");
    centre->requestActivate();
    click(protection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().firewall().firewallEnabled(); }, ceilingMs));

    // The Activity page lists the allowed server with the bytes that came from it.
    model().navigation().setPageRequest(PageRequest{.page = Page::connections});
    app_->windows().open("main");
    const auto row = [&]() -> const HostSummary* {
        for (const auto& host : model().connections().hosts()) {
            if (host.ip == siteAddress && host.port == port) return &host;
        }
        return nullptr;
    };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return row() && row()->openFlows == 0 && row()->bytesIn >= 2 * bodySize; }, ceilingMs))
        << (row() ? std::to_string(row()->bytesIn) + " bytes in" : "no row");
    savePicture(mainWindow(), "5-activity");

    // Quit, from the control centre: the application is asked to end (its program's event loop
    // ends on it; this test runs none).
    app_->windows().open("menubar");
    centre = app_->windows().window("menubar");
    ASSERT_TRUE(centre && QTest::qWaitForWindowExposed(centre, ceilingMs));
    auto* quit = findItem(centre->contentItem(), "ActionButton", "Quit");
    ASSERT_NE(quit, nullptr);
    QSignalSpy quitting(&app_->commands(), &AppCommands::quitRequested);
    click(quit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return quitting.count() == 1; }, ceilingMs));
}

// The wait chosen in the Settings window is the filter's: the prompt of a connection nobody
// answers counts down from it, and the connection is held that long, then takes the default action.
TEST_F(EndToEndOnDesktop, ThePromptWaitChosenInSettingsIsHowLongTheConnectionIsHeld) {
    app_->windows().open("settings");
    auto* settings = app_->windows().window("settings");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, ceilingMs));
    auto* stepper = testing::findShown(settings->contentItem(), "deadlineStepper");
    ASSERT_NE(stepper, nullptr);
    auto* shorter = testing::findShown(stepper, "decrease");
    ASSERT_NE(shorter, nullptr);
    const int updatesBefore = filterLogLines("settings updated");
    for (int click = 0; click < 5; ++click) {
        QTest::mouseClick(settings, Qt::LeftButton, {},
                          shorter->mapToScene(QPointF(shorter->width() / 2, shorter->height() / 2)).toPoint());
    }
    ASSERT_EQ(model().rules().filterSettings().promptDeadline, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("settings updated") >= updatesBefore + 5; }, ceilingMs))
        << filter_->errorText();
    savePicture(settings, "settings-wait");

    const auto started = std::chrono::steady_clock::now();
    auto held = fetch(siteAddress);
    ASSERT_NE(promptShown(), nullptr) << filter_->errorText();
    const auto& request = model().prompts().items().front().request;
    EXPECT_NEAR(request.deadline.secondsSince(tolva::Date::now()), 10, 2);
    const auto fetched = finished(held);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(fetched.status, 0) << fetched.output;
    // Nobody answered: the wait is the new one, not the minute it was.
    EXPECT_GE(waited, 9);
    EXPECT_LT(waited, 45);
    EXPECT_EQ(storedRule(siteAddress), nullptr);
}

TEST_F(EndToEndOnDesktop, AFilterKilledWhileAskingLeavesTheFlowToItsStanceAndGetsTheRulesOnceBack) {
    allowFromPrompt(siteAddress);
    if (HasFatalFailure()) return;
    auto held = fetch(refusedAddress);
    ASSERT_NE(promptShown(), nullptr) << filter_->errorText();
    filter_->kill(SIGKILL);

    // The application shows that the filter is gone, and drops the ask nobody can hear anymore.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().firewall().linkConnected(); }, ceilingMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return model().prompts().count() == 0; }, ceilingMs));
    savePicture(mainWindow(), "fault-1-filter-gone");
    // The held flow takes the stance the kernel's rules keep: the default action, allow.
    const auto fetched = finished(held);
    EXPECT_EQ(fetched.status, 0) << fetched.output;

    // The filter returns: the application connects again and sends its rules, once.
    startFilter(std::filesystem::read_symlink("/proc/self/exe"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().firewall().linkConnected() && model().firewall().linkHealthy(); },
                                ceilingMs))
        << filter_->errorText();
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > 0; }, ceilingMs));
    auto allowed = fetch(siteAddress);
    EXPECT_EQ(finished(allowed).status, 0);
    EXPECT_EQ(model().prompts().count(), 0);
    EXPECT_EQ(filterLogLines("app registered"), 1) << filter_->errorText();
    EXPECT_EQ(filterLogLines("rules updated"), 1) << filter_->errorText();
    savePicture(mainWindow(), "fault-1-filter-back");
}

// A program no rule knows, to a server no rule names: the card leans to blocking, Block is its
// highlighted button, and Return presses it.
TEST_F(EndToEndOnDesktop, ReturnPressesTheHighlightedBlockWhereTheCardLeansToBlocking) {
    auto asked = fetch(refusedAddress);
    auto* panel = promptShown();
    ASSERT_NE(panel, nullptr) << filter_->errorText();
    auto* content = qobject_cast<PromptWindow*>(panel->property("prompt").value<QObject*>());
    ASSERT_TRUE(content && content->leansBlock());
    savePicture(panel, "return-blocks");
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_EQ(finished(asked).status, curlCouldNotConnect);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedRule(refusedAddress) != nullptr; }, ceilingMs));
    EXPECT_EQ(storedRule(refusedAddress)->action, tolva::Action::deny);
}

// "Quit Sentora" from the main window's own menu, with a prompt waiting: the program's loop ends,
// and once the application is gone the filter applies its default to the waiting connect.
TEST_F(EndToEndOnDesktop, QuitFromTheWindowsMenuEndsTheProgramAndLeavesTheAskToTheFilter) {
    auto held = fetch(refusedAddress);
    ASSERT_NE(promptShown(), nullptr) << filter_->errorText();
    auto* main = mainWindow();
    ASSERT_NE(main, nullptr);
    main->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, ceilingMs));
    const auto click = [&](QQuickItem* item) { clickOn(main, item); };
    auto* menu = findItem(main->contentItem(), "MenuBarItem", "Sentora");
    ASSERT_NE(menu, nullptr);
    click(menu);
    QQuickItem* quit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (quit = findItem(main->contentItem(), "MenuItem", "Quit Sentora")) && quit->isVisible(); },
        ceilingMs));
    savePicture(main, "quit-menu");
    // The loop the program runs: quitting ends it.
    QTimer::singleShot(0, [&] { click(quit); });
    QTimer::singleShot(ceilingMs, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the loop ran on";
    // What the program does once its loop has ended.
    app_.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return filterLogLines("app disconnected") > 0; }, ceilingMs));
    EXPECT_EQ(finished(held).status, 0) << "the filter's default action is to allow";
}

// The autopilot switched on, having learned that this program's connections to the refused
// server are blocked: the connect is refused without a prompt under a rule of its own; undoing
// it takes the rule out of the filter, so the next connect is asked about.
TEST_F(EndToEndOnDesktop, TheAutopilotAnswersALearnedDenyAndItsUndoReachesTheFilter) {
    auto& autopilot = model().autopilot();
    model().rules().editAppSettings([](AppSettings& settings) { settings.autopilot = true; });
    tolva::FlowEvent taught;
    taught.app.path = std::filesystem::canonical(fetcher()).string();
    taught.remoteIP = refusedAddress;
    taught.remotePort = port;
    taught.timestamp = tolva::Date::now();
    for (int lesson = 0; lesson < 20; ++lesson) {
        if (autopilot.model().predict(autopilot.features(taught)).choice == tolva::AutopilotDecision::Choice::deny)
            break;
        autopilot.learn(taught, true, tolva::DecisionRecord::Source::prompt);
    }
    int asks = 0;
    QObject::connect(&model().prompts(), &PromptQueue::itemsChanged, [&] { asks += model().prompts().count() > 0; });

    auto refused = fetch(refusedAddress);
    EXPECT_EQ(finished(refused).status, curlCouldNotConnect) << filter_->errorText();
    EXPECT_EQ(asks, 0);
    ASSERT_EQ(autopilot.log().size(), 1u);
    const auto* rule = storedRule(refusedAddress);
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->group, "Autopilot");
    EXPECT_TRUE(rule->note && rule->note->starts_with("Vigila Pilot ")) << rule->note.value_or("no note");
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > 0; }, ceilingMs));

    const int updates = filterLogLines("rules updated");
    model().rules().editAppSettings([](AppSettings& settings) { settings.autopilot = false; });
    autopilot.undo(autopilot.log().front());
    EXPECT_EQ(storedRule(refusedAddress), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > updates; }, ceilingMs));
    auto asked = fetch(refusedAddress);
    auto* panel = promptShown();
    ASSERT_NE(panel, nullptr) << filter_->errorText();
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_EQ(finished(asked).status, 0);
}

// Each step started by the test itself.
// A connect to a located server shows on the World map as an arc; "Block" on the card of its
// tapped destination makes the rule for good, and the next connect is refused.
TEST_F(EndToEndOnDesktop, TheWorldMapDrawsAConnectAsAnArcAndItsCardBlocksTheNext) {
    if (model().cityDatabaseType().isEmpty()) GTEST_SKIP() << "needs a city database (scripts/setup fetches one)";
    allowFromPrompt(locatedAddress);
    ASSERT_FALSE(HasFatalFailure());
    auto* window = mainWindow();
    ASSERT_NE(window, nullptr);
    model().navigation().setPageRequest(PageRequest{Page::globe});
    WorldMapState* map = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            map = worldMapOf(window->contentItem());
            return map != nullptr;
        },
        ceilingMs))
        << (savePicture(window, "world-map-missing"), "the World map page did not open");
    const auto arcOf = [&]() -> const GlobeArc* {
        for (const auto& arc : map->arcs()) {
            if (arc.id.remote == locatedAddress) return &arc;
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return arcOf() != nullptr; }, ceilingMs)) << "no arc";
    auto* globe = testing::findShown(window->contentItem(), "globe");
    ASSERT_NE(globe, nullptr);
    savePicture(window, "world-map");

    // The globe turns on its own: a click aimed at one frame's arc end can miss once the next
    // frame is drawn, so aim again at the latest frame until the card opens.
    const auto cardOpen = [&] { return map->card().value("remote").toString() == locatedAddress; };
    QElapsedTimer sinceClick;
    const auto clickArcEnd = [&] {
        if (sinceClick.isValid() && sinceClick.elapsed() < 500) return;
        const auto* arc = arcOf();
        if (!arc) return;
        const auto end = map->frame().ortho.project(arc->end.lat, arc->end.lon);
        if (!end.visible) return;
        QTest::mouseClick(window, Qt::LeftButton, {}, globe->mapToScene(QPointF(end.point.x, end.point.y)).toPoint());
        sinceClick.start();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!cardOpen()) clickArcEnd();
            return cardOpen();
        },
        ceilingMs))
        << (savePicture(window, "world-map-no-card"), "clicking the arc's end opened no card");
    savePicture(window, "world-map-card");
    const int pushes = filterLogLines("rules updated");
    auto* block = findItem(window->contentItem(), "ActionButton", "Block");
    ASSERT_NE(block, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {},
                      block->mapToScene(QPointF(block->width() / 2, block->height() / 2)).toPoint());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* rule = storedRule(locatedAddress);
            return rule && rule->action == tolva::Action::deny;
        },
        ceilingMs));
    EXPECT_EQ(storedRule(locatedAddress)->lifetime, tolva::Lifetime::forever());
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > pushes; }, ceilingMs));
    auto again = fetch(locatedAddress);
    EXPECT_EQ(finished(again).status, curlCouldNotConnect);
}

class EndToEndStartOnDesktop : public EndToEndRun {
protected:
    void SetUp() override { prepare(); }
};

TEST_F(EndToEndStartOnDesktop, AnApplicationThatCannotReadTheDatabaseSendsNothingAndTheFilterKeepsItsRules) {
    // The filter starts with a rule that allows the site.
    {
        auto database = tolva::TolvaDatabase::open(sharedFolder() / "tolva.sqlite");
        ASSERT_TRUE(database) << database.error().message;
        tolva::Rule rule;
        rule.id = tolva::UUID::random();
        rule.remote = tolva::RemoteMatcher::ip(siteAddress);
        rule.action = tolva::Action::allow;
        ASSERT_TRUE((*database)->saveRule(rule));
    }
    startFilter(std::filesystem::read_symlink("/proc/self/exe"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(filterLogLines("loaded 1 rules"), 1) << filter_->errorText();
    // The file the application then opens is no database; the filter keeps the one it has open.
    tolva::testing::writeText(sharedFolder() / "replacement", "this is not a database");
    std::filesystem::rename(sharedFolder() / "replacement", sharedFolder() / "tolva.sqlite");

    startApplication();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(model().navigation().alert().has_value());
    EXPECT_NE(model().navigation().alert()->find("couldn't open its database"), std::string::npos)
        << *model().navigation().alert();
    EXPECT_TRUE(model().rules().rules().empty());
    int asks = 0;
    QObject::connect(&model().prompts(), &PromptQueue::itemsChanged, [&] { asks += model().prompts().count() > 0; });
    // The filter still allows by the rule it had: nobody is asked, and nothing was sent to it.
    auto allowed = fetch(siteAddress);
    EXPECT_EQ(finished(allowed).status, 0);
    EXPECT_EQ(asks, 0);
    EXPECT_EQ(filterLogLines("rules updated"), 0) << filter_->errorText();
    savePicture(mainWindow(), "fault-3-database-unreadable");
}

// The filter serving the application's own program, which the test starts and kills.
class EndToEndProgramOnDesktop : public EndToEndRun {
protected:
    void SetUp() override {
        prepare();
        if (IsSkipped() || HasFatalFailure()) return;
        startFilter(SENTORA_PROGRAM);
    }
};

TEST_F(EndToEndProgramOnDesktop, AFlowWaitingOnAKilledApplicationTakesTheDefaultAction) {
    ChildProcess application(SENTORA_PROGRAM, {"--filter", TOLVA_FILTER_PROGRAM, "--filter-running"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("app registered") > 0; }, ceilingMs))
        << application.errorText() << filter_->errorText();
    auto held = fetch(siteAddress);
    // The prompt's way runs through the filter and the application's start-up queue; on a loaded
    // machine it takes longer than a child's usual patience.
    const auto asking = [&] {
        return std::ranges::any_of(application.errorLines(),
                                   [](const std::string& line) { return line.contains("asking about a new flow"); });
    };
    ASSERT_TRUE(QTest::qWaitFor(asking, ceilingMs)) << application.errorText();
    if (const char* folder = std::getenv("SENTORA_END_TO_END_PICTURES")) {
        tolva::platform::runCommand({"/usr/bin/import", "-window", "root",
                                     (std::filesystem::path(folder) / "fault-2-application-asking.png").string()});
    }
    EXPECT_NE(held.wait_for(std::chrono::seconds(0)), std::future_status::ready);

    application.kill(SIGKILL);
    const auto fetched = finished(held);
    EXPECT_EQ(fetched.status, 0) << fetched.output;
    EXPECT_TRUE(QTest::qWaitFor([&] { return filterLogLines("app disconnected") > 0; }, ceilingMs));
}

}  // namespace
}  // namespace sentora
