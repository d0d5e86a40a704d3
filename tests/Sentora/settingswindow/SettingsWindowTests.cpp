/*
 * Drives the real Settings window with mouse clicks and key presses and checks what reaches the
 * rule store, the database and the journal of calls. Items are found by object name, scrolled into
 * view if needed and clicked at their middle. Each test has its own model and database file in a
 * temporary folder, and must check that the window opened before using it.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

#include "database/TolvaDatabase.h"
#include "flow/FlowEvent.h"
#include "rules/RuleStore.h"
#include "support/ModelFixture.h"
#include "support/ModelWindows.h"
#include "support/QmlScene.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

using testing::findShown;

// The Settings window as "Open Settings" opens it, over a model with a database.
struct SettingsWindow {
    // Members are destroyed in reverse order, so the folder goes last, after the window and the
    // model that use the database file in it.
    tolva::testing::TemporaryFolder folder;
    ModelFixture fixture;
    std::unique_ptr<ModelWindows> shown;
    QQuickWindow* window = nullptr;

    // The database is set before make() builds the model from the services. A constructor cannot
    // use ASSERT, so if the window does not open the pointer stays null and each test asserts it
    // first.
    SettingsWindow() {
        fixture.services.database = RuleStore::Opened::at(folder / "tolva.sqlite").database;
        shown = std::make_unique<ModelWindows>(fixture.make());
        shown->commands.openWindow("settings");
        window = shown->windows.window("settings");
        if (!window) return;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window, testing::ceilingMs));
    }
    RuleStore& rules() { return fixture.model->rules(); }
    // A missing item is recorded as a failure but the test goes on with null, so callers assert
    // before they dereference. Without `within` the whole window is searched.
    QQuickItem* find(const char* name, QQuickItem* within = nullptr) const {
        auto* found = findShown(within ? within : window->contentItem(), name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Scrolls the page until the item is on screen, then clicks its middle.
    void click(QQuickItem* item) const {
        // This leaves click() only; the calling test continues.
        ASSERT_NE(item, nullptr);
        if (auto* scroll = findShown(window->contentItem(), "settingsScroll"); scroll && scroll->isAncestorOf(item)) {
            const double top = item->mapToItem(scroll, QPointF(0, 0)).y();
            if (top < 0 || top + item->height() > scroll->height()) {
                // Puts the item's top at the middle of the view: with a view 600 high, contentY 0
                // and an item at 900, contentY becomes 0 + 900 - 300 = 600 and the item shows at
                // 300.
                scroll->setProperty("contentY", scroll->property("contentY").toDouble() + top - scroll->height() / 2);
            }
        }
        // The position is mapped after the scroll, since scrolling has moved the item.
        QTest::mouseClick(window, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    std::size_t sends(std::size_t mark) const {
        const auto journal = fixture.journalSince(mark);
        return static_cast<std::size_t>(std::ranges::count(journal, std::string("link.settings")));
    }
};

// The page's own sections stand in their slots' order; the slots of sections other areas build
// take no room until they are given one.
TEST(SettingsWindow, ShowsItsSectionsInTheirOrder) {
    SettingsWindow shown;
    ASSERT_NE(shown.window, nullptr);
    std::vector<std::pair<double, QString>> sections;
    // A std::function because the lambda calls itself for the children.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName().startsWith("section.") && item->isVisible()) {
            // Scene coordinates make sections under different parents comparable.
            sections.emplace_back(item->mapToScene({0, 0}).y(), item->objectName());
        }
        for (auto* child : item->childItems()) walk(child);
    };
    walk(shown.window->contentItem());
    // Pairs sort by y first, so the list follows the order on screen and not that of the item
    // tree.
    std::ranges::sort(sections);
    QStringList names;
    for (const auto& [y, name] : sections) names.append(name);
    EXPECT_EQ(names, (QStringList{"section.language", "section.newConnections", "section.preferences", "section.places",
                                  "section.homePlace", "section.menuBar", "section.fonts", "section.worldMap",
                                  "section.updates", "section.connectionHistory"}));
}

// A click of the stepper, the history switch and a confirmed "Delete History" each do what the
// page's state does for them.
TEST(SettingsWindow, ItsControlsWriteTheirSettings) {
    SettingsWindow shown;
    ASSERT_NE(shown.window, nullptr);
    const auto mark = shown.fixture.services.journal.size();
    // One step down from the default 60 seconds gives 50, sent to the filter once.
    shown.click(shown.find("decrease", shown.find("deadlineStepper")));
    EXPECT_EQ(shown.rules().filterSettings().promptDeadline, 50);
    EXPECT_EQ(shown.sends(mark), 1u);
    auto* detail = shown.find("detail", shown.find("deadlineRow"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->property("text").toString(), "50 seconds");

    shown.click(shown.find("switch", shown.find("historyToggle")));
    EXPECT_TRUE(shown.rules().appSettings().flowLogEnabled);

    tolva::FlowEvent event;
    event.id = tolva::UUID::random();
    event.remoteIP = "93.184.216.34";
    // The row is written straight to the database, so there is something to erase and a count of 0
    // means the deletion took place.
    ASSERT_TRUE(shown.rules().db()->logFlow(std::vector{event}));
    auto* deleteButton = shown.find("deleteHistory");
    ASSERT_NE(deleteButton, nullptr);
    shown.click(deleteButton);
    // The first click only asks; nothing is to be deleted before the confirmation.
    ASSERT_TRUE(deleteButton->property("asking").toBool());
    auto* confirm = shown.find("confirmAction");
    ASSERT_NE(confirm, nullptr);
    // The click aims at the button's middle, so it has to wait until the button is laid out with a
    // height.
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->isVisible() && confirm->height() > 0; }, testing::ceilingMs));
    shown.click(confirm);
    // Polls the count, so the deletion need not be finished when the click returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return *shown.rules().db()->flowLogCount() == 0; }, testing::ceilingMs));
}

// Sends one key click per char, so the text has to be plain ASCII.
void type(QWindow* window, const char* text) {
    for (; *text; ++text) QTest::keyClick(window, *text);
}

// A place's networks are typed as a draft: a comma being typed loses nothing, and the list is
// stored on Return or when the field loses focus.
TEST(SettingsWindow, APlacesNetworksAreStoredWhenTheFieldIsLeft) {
    SettingsWindow shown;
    ASSERT_NE(shown.window, nullptr);
    shown.fixture.model->addProfile(std::string_view("Home"));
    // Reads the store anew on each call, so the checks see what is stored and not the field's
    // draft.
    const auto networks = [&] { return shown.rules().appSettings().profiles.at(0).ssids; };
    auto* field = shown.find("networks");
    ASSERT_NE(field, nullptr);
    shown.click(field);
    type(shown.window, "Home Wi-Fi,");
    EXPECT_TRUE(networks().empty()) << "nothing is stored while typing";
    type(shown.window, " Office");
    QTest::keyClick(shown.window, Qt::Key_Return);
    EXPECT_EQ(networks(), (std::vector<std::string>{"Home Wi-Fi", "Office"}));

    // Looked up again, so the test does not depend on the field surviving the store of its list.
    field = shown.find("networks");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->property("text").toString(), "Home Wi-Fi, Office");
    shown.click(field);
    // The click may leave the cursor inside the text; End makes the typing append.
    QTest::keyClick(shown.window, Qt::Key_End);
    // Quotes keep a comma inside a name: this adds one network, stored without the quotes.
    type(shown.window, ", \"Bob's, upstairs\"");
    // Clicking another field takes the focus away, which stores the list without Return.
    shown.click(shown.find("newPlaceName"));
    EXPECT_EQ(networks(), (std::vector<std::string>{"Home Wi-Fi", "Office", "Bob's, upstairs"}));
}

}  // namespace
}  // namespace sentora
