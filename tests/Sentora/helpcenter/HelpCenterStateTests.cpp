/*
 * Steps a help search by hand: typed text waits on a clock the test advances, reaches a recording
 * index, and is answered when the test picks the query by its position. The state then turns the
 * answered ids into result rows, and submitting or showing a topic comes out as a window signal, a
 * URL signal or a request in the navigation. The clock must pass the typing pause before there is
 * a query to answer. The menu test at the end needs none of this and reads its lists directly.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <set>

#include "help/HelpCatalog.h"
#include "helpcenter/HelpCenterState.h"
#include "helpcenter/HelpMenuItems.h"
#include "navigation/Navigation.h"
#include "scheduling/ManualScheduler.h"
#include "settings/HelpIndex.h"

namespace sentora {
namespace {

// Records every query and keeps the answer until the test gives it.
struct FakeHelpIndex final : HelpIndex {
    // The two lists grow together, so the answer at position n belongs to the query at position n.
    void search(std::string query, Answer answer) override {
        asked.push_back(query);
        waiting.push_back(std::move(answer));
    }
    void warmUp() override {}
    // The callback stays in the list after it is called, so later positions do not shift. A
    // position that was never asked makes at() throw and fails the test.
    void answer(std::size_t which, std::vector<std::string> ids) { waiting.at(which)(std::move(ids)); }
    std::vector<std::string> asked;
    std::vector<Answer> waiting;
};

// The state keeps working with the addresses of the other three members. It is declared last so
// that it is destroyed first, while they still exist.
struct Center {
    ManualScheduler clock;
    Navigation navigation;
    FakeHelpIndex help;
    HelpCenterState state;
    Center() {
        state.setHelp(&help);
        state.setNavigation(&navigation);
        state.setScheduler(&clock);
    }
    QStringList resultIDs() const {
        QStringList ids;
        for (const auto& topic : state.results()) ids.append(topic.toMap().value("id").toString());
        return ids;
    }
};

// Letters typed faster than 120 ms apart are asked once, with the final text.
TEST(HelpCenter, TypingIsSearchedOnceItPauses) {
    Center center;
    for (const char* text : {"k", "ki", "kil", "kill"}) {
        center.state.setQuery(text);
        center.clock.advance(0.1);
    }
    // The last letter came at 0.3 s and the clock stands at 0.4 s, so only 0.1 s of the pause has
    // gone. The next 0.02 s completes 0.12 s.
    EXPECT_TRUE(center.help.asked.empty());
    center.clock.advance(0.02);
    EXPECT_EQ(center.help.asked, std::vector<std::string>{"kill"});
    center.clock.advance(1);
    EXPECT_EQ(center.help.asked.size(), 1u);
}

// An answer to a text that has changed since is dropped; the current text's answer is shown.
TEST(HelpCenter, AStaleAnswerIsDropped) {
    Center center;
    center.state.setQuery("kill");
    center.clock.advance(0.12);
    center.state.setQuery("kill switch");
    center.clock.advance(0.12);
    ASSERT_EQ(center.help.asked.size(), 2u);
    // The newer query is answered first and the older one last. A state that simply kept the
    // latest arrival would end up with the two pages.
    center.help.answer(1, {"protection.killSwitch"});
    center.help.answer(0, {"page.home", "page.rules"});
    EXPECT_EQ(center.resultIDs(), QStringList{"protection.killSwitch"});
    EXPECT_EQ(center.state.view(), "results");
}

TEST(HelpCenter, BrowsesWhenBlankAndSaysWhenNothingIsFound) {
    Center center;
    EXPECT_EQ(center.state.view(), "browse");
    center.state.setQuery("   ");
    EXPECT_EQ(center.state.view(), "browse");
    // Blanks count as no question for the view, yet they are text in the field, so there is
    // something to clear.
    EXPECT_TRUE(center.state.clearShown());
    center.state.setQuery(" coffee ");
    // The view says so before the index has been asked, and the message quotes the text with its
    // blanks untrimmed.
    EXPECT_EQ(center.state.view(), "nothing");
    EXPECT_EQ(center.state.nothingFound(), "Nothing found for “ coffee ”.");
    center.clock.advance(0.12);
    // An id the catalogue does not hold makes no row, so an answer made only of such ids still
    // counts as nothing found.
    center.help.answer(0, {"no.such.topic"});
    EXPECT_EQ(center.state.view(), "nothing");
    center.state.clear();
    EXPECT_EQ(center.state.query(), "");
    EXPECT_FALSE(center.state.clearShown());
}

// Every topic is browsed in exactly one of the five sections, in their order.
TEST(HelpCenter, TheFiveSectionsHoldEveryTopicOnce) {
    Center center;
    QStringList titles;
    // A multiset keeps repeats: a topic listed in two sections raises the size above the
    // catalogue's and its own count above one.
    std::multiset<std::string> listed;
    for (const auto& section : center.state.sections()) {
        const auto map = section.toMap();
        titles.append(map.value("title").toString());
        for (const auto& topic : map.value("topics").toList()) {
            listed.insert(topic.toMap().value("id").toString().toStdString());
        }
    }
    EXPECT_EQ(titles,
              (QStringList{"Pages", "Parental Controls", "Protection", "World map", "Rules, threats and settings"}));
    ASSERT_EQ(listed.size(), tolva::HelpCatalog::topics().size());
    for (const auto& topic : tolva::HelpCatalog::topics()) EXPECT_EQ(listed.count(topic.id), 1u) << topic.id;
}

// Return takes the first answer's way: a page topic asks for the main window, then points at its
// control; a settings topic asks for the Settings window; a tray topic does nothing.
TEST(HelpCenter, ShowAndReturnFollowTheTopicsDestination) {
    Center center;
    QSignalSpy mainWindow(&center.state, &HelpCenterState::mainWindowRequested);
    QSignalSpy settings(&center.state, &HelpCenterState::settingsRequested);
    QSignalSpy urls(&center.state, &HelpCenterState::urlRequested);
    center.state.submit();
    EXPECT_EQ(mainWindow.count(), 0);

    center.state.setQuery("kill switch");
    center.clock.advance(0.12);
    center.help.answer(0, {"protection.killSwitch"});
    // The handler runs while the signal is being emitted, so it sees whether the navigation
    // already held a request. Starting at false also fails the test if the signal never comes.
    bool windowFirst = false;
    QObject::connect(&center.state, &HelpCenterState::mainWindowRequested,
                     [&] { windowFirst = !center.navigation.helpRequest(); });
    center.state.submit();
    EXPECT_TRUE(windowFirst);
    ASSERT_TRUE(center.navigation.helpRequest());
    EXPECT_EQ(center.navigation.helpRequest()->anchor, "protection.killSwitch");
    center.clock.advance(0.35);
    EXPECT_EQ(center.navigation.helpHighlight(), "protection.killSwitch");

    center.state.show("settings.language");
    EXPECT_EQ(settings.count(), 1);
    center.state.show("menubar");
    // Still the single request made by submit: neither the settings topic nor the tray topic added
    // one.
    EXPECT_EQ(mainWindow.count(), 1);
    center.state.learn("page.home");
    ASSERT_EQ(urls.count(), 1);
    EXPECT_EQ(urls.at(0).at(0).toString(), "https://sentora.app/en/docs/home-dashboard");
    center.state.learn("page.protection");  // no documentation page
    EXPECT_EQ(urls.count(), 1);
}

TEST(HelpMenus, ShowMeWhereListsThePageTopicsAndGoEveryPage) {
    HelpMenuItems menus;
    const auto items = menus.showMeWhere();
    // The number and the entries at both ends pin the list's content and order, so adding or
    // moving a page topic has to be followed here.
    ASSERT_EQ(items.size(), 42);
    EXPECT_EQ(items.front().toMap().value("title").toString(), "Home");
    EXPECT_EQ(items.at(5).toMap().value("title").toString(), "Agent profile");
    EXPECT_EQ(items.back().toMap().value("title").toString(), "“Filter offline” or no connections");
    const auto pages = menus.pages();
    ASSERT_EQ(pages.size(), 9);
    EXPECT_EQ(pages.front().toMap().value("shortcut").toString(), "Ctrl+1");
    EXPECT_EQ(pages.back().toMap().value("shortcut").toString(), "Ctrl+9");
}

}  // namespace
}  // namespace sentora
