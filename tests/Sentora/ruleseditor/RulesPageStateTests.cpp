/*
 * Checks the rules page by driving its state object as the view would and reading back the content
 * it names, the rows it lists and what the store holds. A test hands its rules to page(), which
 * saves them, builds the store over them and connects the page to it. From then on page actions
 * change the store, and store changes come back to the page's rows. Rules carry a short note, so a
 * whole list can be compared as plain text, order and headers included. The settings file lives in
 * a temporary folder, which lets a second page read what the first one chose.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <fstream>
#include <sstream>

#include "rules/RuleFiles.h"
#include "rules/RuleStoreFixture.h"
#include "ruleseditor/RulesPageState.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

QString id(const tolva::Rule& rule) { return QString::fromStdString(rule.id.uuidString()); }

// The notes of the rows a list shows, headers as "#" and their title.
std::vector<std::string> shown(const RuleLines& lines) {
    std::vector<std::string> names;
    for (const RuleLine& line : lines.lines()) {
        names.push_back(line.header ? "# " + tolva::detail(line.origin) : line.row->noteText);
    }
    return names;
}

// The creation time defaults to one shared value, so tests that depend on newest-first order pass
// distinct times. The group decides the section: "Built-in" and "Autopilot" get their own, while
// any other group used here, or none, lands under "Your rules".
tolva::Rule noted(const std::string& host, const std::string& note, std::optional<std::string> group = std::nullopt,
                  double created = 1'700'000'000) {
    auto rule = hostRule(host, created);
    rule.note = note;
    rule.group = std::move(group);
    return rule;
}

class RulesPageStateTest : public testing::Test {
protected:
    // Each call opens the same ini file, so a page made later starts from the choices an earlier
    // one wrote.
    std::unique_ptr<QSettings> settings() {
        return std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
    }
    // A page over a store holding `rules`, in that order.
    RulesPageState& page(const std::vector<tolva::Rule>& rules) {
        // The rules must be in the database before make(), because the store built there is
        // expected to start with them.
        for (const auto& rule : rules) (void)fixture.database->saveRule(rule);
        fixture.make();
        state = std::make_unique<RulesPageState>(settings());
        state->setScheduler(&fixture.clock);
        state->setRules(fixture.store.get());
        return *state;
    }

    // Members are destroyed in reverse order: the page goes first, while the store and clock it
    // holds pointers to still exist, and the folder with its settings file goes last.
    QTemporaryDir folder;
    RuleStoreFixture fixture;
    std::unique_ptr<RulesPageState> state;
};

TEST_F(RulesPageStateTest, AnEmptyStoreSaysSoWhateverTheFiltersAndNoMatchHasNoAction) {
    auto& empty = page({});
    // Filters over an empty store must not turn "empty" into "noMatch": there is nothing they
    // could be hiding.
    empty.setSearch("x");
    empty.setUnusedOnly(true);
    EXPECT_EQ(empty.content(), "empty");

    // The rule goes straight into the store with both filters still set, so it counts as stored
    // but not as shown. Clearing both filters then brings it into the list.
    fixture.store->upsert(noted("a.example", "a"));
    EXPECT_EQ(empty.content(), "noMatch");  // the store's change reaches the page
    empty.setSearch("");
    empty.setUnusedOnly(false);
    EXPECT_EQ(empty.content(), "list");
}

TEST_F(RulesPageStateTest, SectionsByOriginInTheStoredOrderAndTheChoicesLastAcrossPages) {
    // The rules are given in neither display nor creation order. Times 4 and 3 put "work" above
    // "mine" in the first section, and the group alone moves "pilot" and "built-in" to theirs.
    auto& rules = page({noted("a.example", "built-in", "Built-in", 1), noted("b.example", "mine", std::nullopt, 3),
                        noted("c.example", "pilot", "Autopilot", 2), noted("d.example", "work", "Work", 4)});
    EXPECT_EQ(shown(rules.listLines()),
              (std::vector<std::string>{"# Your rules", "work", "mine", "# Made by Vigila Pilot", "pilot", "# Built in",
                                        "built-in"}));
    EXPECT_TRUE(rules.listLines().lines().front().first);

    rules.setListSort("app");
    rules.setExpert(true);
    EXPECT_EQ(rules.content(), "table");
    // The table has no headers and ignores the list's "app" order: before a column is chosen it
    // runs by creation time, 4, 3, 2, 1.
    EXPECT_EQ(shown(rules.tableLines()), (std::vector<std::string>{"work", "mine", "pilot", "built-in"}));
    // Sorting by destination follows the hosts a, b, c, d, which gives "built-in", "mine",
    // "pilot", "work".
    rules.sortBy("remote");
    EXPECT_EQ(shown(rules.tableLines()), (std::vector<std::string>{"built-in", "mine", "pilot", "work"}));

    // This page has no store. It shows that expert mode and the list order come from the settings
    // file alone, while the table's column is not kept.
    RulesPageState again(settings());
    EXPECT_TRUE(again.expert());
    EXPECT_EQ(again.listSort(), "app");
    EXPECT_EQ(again.sortColumn(), "");  // the table's own order starts anew
}

// The app order keeps what it works out per rule between sorts: a rule edited since must not
// sort by what it was.
TEST_F(RulesPageStateTest, TheAppOrderFollowsAnEditedDestination) {
    const auto b = noted("b.example", "b");
    auto& rules = page({noted("a.example", "a"), b, noted("c.example", "c")});
    rules.setListSort("app");
    EXPECT_EQ(shown(rules.listLines()), (std::vector<std::string>{"# Your rules", "a", "b", "c"}));
    rules.setListSort("newest");

    // The copy keeps its id, so the upsert replaces b instead of adding a rule. With its host now
    // d.example it has to sort after c.example. Leaving the app order and returning to it makes
    // the page sort again after the edit.
    auto moved = b;
    moved.remote = tolva::RemoteMatcher::host("d.example");
    ASSERT_TRUE(fixture.store->upsert(moved).has_value());
    rules.setListSort("app");
    EXPECT_EQ(shown(rules.listLines()), (std::vector<std::string>{"# Your rules", "a", "c", "b"}));
}

// Delete asks first; what it deletes is fixed when asked; other selected rules stay selected.
TEST_F(RulesPageStateTest, DeletingAsksFirstAndLeavesTheRestOfTheSelection) {
    // Falling creation times fix the newest-first list as a, b, c, d, which the row checks below
    // rely on.
    const auto a = noted("a.example", "a", std::nullopt, 4);
    const auto b = noted("b.example", "b", std::nullopt, 3);
    const auto c = noted("c.example", "c", std::nullopt, 2);
    const auto d = noted("d.example", "d", std::nullopt, 1);
    auto& rules = page({a, b, c, d});

    rules.requestDeleteSelection();
    EXPECT_FALSE(rules.confirmingDelete());  // nothing selected, nothing asked

    for (const auto* rule : {&a, &b, &c}) rules.select(id(*rule), "toggle");
    EXPECT_EQ(rules.deleteSelectionTitle(), "Delete 3");
    rules.requestDeleteSelection();
    EXPECT_EQ(rules.deleteTitle(), "Delete 3 rules?");
    rules.cancelDelete();
    EXPECT_EQ(fixture.stored().size(), 4u);
    EXPECT_EQ(rules.selectedCount(), 3);

    rules.openMenu(id(a));  // on a selected row the menu acts on the whole selection
    EXPECT_EQ(rules.menu().back().toMap()["title"], "Delete 3 Rules");
    rules.requestDelete(id(a));  // the row's own button asks for it alone
    EXPECT_EQ(rules.deleteTitle(), "Delete this rule?");
    // This takes a out of the selection after the question was asked. The delete still removes a,
    // and b and c stay selected.
    rules.select(id(a), "toggle");  // a change of selection meanwhile does not change what goes
    rules.confirmDelete();
    EXPECT_FALSE(rules.confirmingDelete());
    const auto left = idsOf(fixture.stored());
    EXPECT_EQ(std::set(left.begin(), left.end()), (std::set<tolva::UUID>{b.id, c.id, d.id}));
    EXPECT_EQ(rules.selection().ids(), (std::set<tolva::UUID>{b.id, c.id}));
    EXPECT_EQ(shown(rules.listLines()), (std::vector<std::string>{"# Your rules", "b", "c", "d"}));
    EXPECT_TRUE(rules.listLines().lines()[1].selected);

    // After the delete a shift-click still runs from the anchor, now that its row is gone: plainly.
    rules.select(id(c), "extend");
    EXPECT_EQ(rules.selection().ids(), (std::set<tolva::UUID>{c.id}));
}

TEST_F(RulesPageStateTest, GroupItemsSwitchEveryRuleOfTheGroupAlsoUnselectedAndHidden) {
    const auto work = noted("a.example", "a", "Work");
    auto& rules = page({work, noted("b.example", "b", "Work"), noted("c.example", "c", "Home")});
    rules.setSearch("a.example");  // the other Work rule is hidden
    rules.openMenu(id(work));
    const auto menu = rules.menu();
    ASSERT_EQ(menu.size(), 5);  // the row's Quick switch first
    // The title names the group of the row the menu was opened on, not a group found through the
    // selection.
    EXPECT_EQ(menu[3].toMap()["title"], "Disable Group \u201CWork\u201D");
    rules.menuAction("disableGroup");
    // Expects off for both Work rules, including the one the search hides, and on for the Home
    // rule. The comparison therefore fails both when a rule is missed and when one too many is
    // switched.
    for (const auto& stored : fixture.stored()) EXPECT_EQ(stored.enabled, stored.group != "Work") << *stored.note;
    rules.menuAction("enableGroup");
    for (const auto& stored : fixture.stored()) EXPECT_TRUE(stored.enabled) << *stored.note;
    // Opening the menu on an unselected row and acting on its group leaves the selection empty.
    EXPECT_TRUE(rules.selection().empty());
}

// Quick is stored true or not at all; a switched-off rule reads off.
TEST_F(RulesPageStateTest, OnAndQuickSwitchesGoThroughTheStore) {
    const auto rule = noted("a.example", "a");
    auto& rules = page({rule});
    // Dropping the entries from the setup leaves only the pushes caused by the switches below.
    fixture.journal.clear();
    rules.setRuleQuick(id(rule), true);
    // The flag is an optional bool. Switching on stores true, and switching off clears it instead
    // of storing false.
    EXPECT_EQ(fixture.stored()[0].quickFlag, true);
    rules.setRuleQuick(id(rule), false);
    EXPECT_EQ(fixture.stored()[0].quickFlag, std::nullopt);
    rules.setRuleEnabled(id(rule), false);
    EXPECT_FALSE(fixture.stored()[0].enabled);
    EXPECT_FALSE(rules.listLines().lines()[1].row->rule.enabled);
    // Three switches give exactly three pushes, so none is skipped and none is sent twice.
    EXPECT_EQ(fixture.journal, (Journal{fixture.pushOf(1), fixture.pushOf(1), fixture.pushOf(1)}));
}

// A simple row's menu switches Quick for that row's rule alone, also when it opened on a
// selection; the table's menu has no such item.
TEST_F(RulesPageStateTest, TheRowMenuSwitchesQuickForItsOwnRule) {
    const auto a = noted("a.example", "a", std::nullopt, 2);
    const auto b = noted("b.example", "b", std::nullopt, 1);
    auto& rules = page({a, b});
    // Both rules end up selected, so a menu item that followed the selection would change a as
    // well as b.
    rules.select(id(a), "plain");
    rules.select(id(b), "toggle");
    // Opens the menu anew on each call, so the tick reflects the rule as it is now. An empty
    // result means the first item is not Quick, which keeps a missing item apart from an unticked
    // one.
    const auto quickItem = [&] {
        rules.openMenu(id(b));
        const auto first = rules.menu().front().toMap();
        return first["kind"] == "quick" ? std::optional(first["checked"].toBool()) : std::nullopt;
    };
    // Reads the flag from a fresh copy of the stored rules. The rule has to be stored, as the
    // search result is used without a check.
    const auto storedFlag = [&](const tolva::Rule& rule) {
        const auto all = fixture.stored();
        return std::ranges::find(all, rule.id, &tolva::Rule::id)->quickFlag;
    };
    EXPECT_EQ(quickItem(), false);
    rules.menuAction("quick");
    EXPECT_EQ(storedFlag(b), true);
    EXPECT_EQ(storedFlag(a), std::nullopt);
    EXPECT_EQ(quickItem(), true);
    rules.menuAction("quick");
    EXPECT_EQ(storedFlag(b), std::nullopt);  // off is stored as no flag

    rules.setExpert(true);
    EXPECT_EQ(quickItem(), std::nullopt);
}

TEST_F(RulesPageStateTest, TheEditorAddsARuleOrSaysWhyNotAndCancelStoresNothing) {
    auto& rules = page({noted("example.com", "stored")});
    rules.addRule();
    ASSERT_TRUE(rules.editor());
    EXPECT_TRUE(rules.editor()->isNew());
    EXPECT_EQ(rules.editor()->commitTitle(), "Add rule");
    rules.editor()->cancel();
    EXPECT_FALSE(rules.editor());
    EXPECT_EQ(fixture.stored().size(), 1u);

    rules.addRule();
    // The pointer is good only while the editor is open. After the commit that succeeds, the test
    // asks the page again instead of using it.
    auto* editor = rules.editor();
    editor->chooseKind(2);  // a website and all its subdomains
    // A pasted address is cut down to its domain: scheme, path, query and the "mail." label all
    // go, leaving bücher.de.
    editor->setDestinationText("https://mail.bücher.de/inbox?x=1");
    EXPECT_EQ(editor->value(), "bücher.de");
    EXPECT_EQ(editor->preview(), "Block any app from reaching bücher.de and its subdomains.");
    // 65536 is one above the highest port, so the commit is refused and the same editor stays open
    // for the correction.
    editor->setPortLow("65536");
    editor->commit();
    EXPECT_EQ(editor->error(), "Ports are 0\u201365535, low \u2264 high.");
    editor->setPortLow("443");
    editor->commit();
    EXPECT_FALSE(rules.editor());
    const auto stored = fixture.stored();
    ASSERT_EQ(stored.size(), 2u);
    // The store holds the ASCII form of the name, while the editor shows and accepts the Unicode
    // one.
    const auto added =
        std::ranges::find(stored, tolva::RemoteMatcher::domain("xn--bcher-kva.de"), &tolva::Rule::remote);
    ASSERT_NE(added, stored.end());
    // A low port with no high port becomes a range of one, 443 to 443.
    EXPECT_EQ(added->port, (tolva::PortRange{443, 443}));

    rules.edit(id(*added));
    EXPECT_EQ(rules.editor()->title(), "Edit rule");
    EXPECT_EQ(rules.editor()->value(), "bücher.de");
    EXPECT_EQ(rules.editor()->portLow(), "443");
}

// The store's refusal reaches the editor, which stays open with the rule as it was made.
TEST_F(RulesPageStateTest, AFailedSaveKeepsTheEditorOpenWithTheReason) {
    tolva::testing::TemporaryFolder files;
    const auto path = files / "tolva.sqlite";
    // The database must be a file, because a separate sqlite3 process opens it too, and it must be
    // replaced before page() builds the store over it.
    fixture.database = tolva::testing::openDatabase(path);
    auto& rules = page({});
    QProcess sqlite;
    // The trigger makes each later insert into the rules table fail with a known text. The page
    // starts without rules, so nothing had to be inserted before.
    sqlite.start("sqlite3", {QString::fromStdString(path.string()),
                             "CREATE TRIGGER refuse BEFORE INSERT ON rules BEGIN SELECT RAISE(ABORT, 'disk refuses'); "
                             "END;"});
    // A program that could not start or that failed means there is no trigger, and the save below
    // would succeed. The test is skipped then instead of reporting a false failure.
    if (!sqlite.waitForFinished(30'000) || sqlite.exitCode() != 0) GTEST_SKIP() << "the sqlite3 program did not run";

    rules.addRule();
    rules.editor()->chooseKind(0);
    rules.editor()->commit();
    ASSERT_TRUE(rules.editor());
    // The database's own words end up in the editor's message, and the refused rule does not
    // appear on the page either.
    EXPECT_EQ(rules.editor()->error(), "The rule could not be saved: disk refuses");
    EXPECT_EQ(rules.content(), "empty");
}

TEST_F(RulesPageStateTest, DerivedRowsFollowUsageAndTheNamesConnectionsLearn) {
    auto address = noted("unused", "address");
    // noted() always builds a host rule, so the destination is replaced by an address afterwards.
    address.remote = tolva::RemoteMatcher::ip("192.0.2.7");
    auto& rules = page({address});
    EXPECT_EQ(rules.listLines().lines()[1].row->hits, 0);
    // Only the store is told of the five hits. The row going from 0 to 5 shows that the page
    // listens for usage as well as for edited rules.
    fixture.store->setUsage({{address.id, {5, fixture.clock.now()}}});
    EXPECT_EQ(rules.listLines().lines()[1].row->hits, 5);
    rules.setSearch("video");
    EXPECT_EQ(rules.content(), "noMatch");
}

TEST_F(RulesPageStateTest, ExportWritesTheSelectionOrEverythingInStoreOrder) {
    const auto a = noted("a.example", "a");
    const auto c = noted("c.example", "c");
    auto& rules = page({a, noted("b.example", "b"), c});
    RuleFiles files(
        *fixture.store, [] { return std::vector<tolva::AppIdentity>{}; }, fixture.clock);
    rules.setRuleFiles(&files);
    // Reads the whole file as text. A file that cannot be opened reads as an empty string, so the
    // checks also need a name that must be found.
    const auto read = [](const QString& path) {
        std::ifstream in(path.toStdString());
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    };
    EXPECT_EQ(rules.exportHelp(), "Save all rules to a Vigila rule file (.snra)");
    ASSERT_TRUE(rules.exportTo(QUrl::fromLocalFile(folder.filePath("all.snra"))));
    EXPECT_NE(read(folder.filePath("all.snra")).find("b.example"), std::string::npos);

    // c is selected before a, so an export in the order of clicking would have no reason to match
    // the store's order.
    rules.select(id(c), "toggle");
    rules.select(id(a), "toggle");
    EXPECT_EQ(rules.exportHelp(), "Save the selected rules to a Vigila rule file (.snra)");
    ASSERT_TRUE(rules.exportTo(QUrl::fromLocalFile(folder.filePath("some.snra"))));
    const auto some = read(folder.filePath("some.snra"));
    EXPECT_EQ(some.find("b.example"), std::string::npos);
    const auto& stored = fixture.store->rules();
    // Both rules share one creation time, so the test reads their order from the store instead of
    // assuming it.
    const bool aFirst =
        std::ranges::find(stored, a.id, &tolva::Rule::id) < std::ranges::find(stored, c.id, &tolva::Rule::id);
    // Also rules out an empty file, for which the check that b.example is absent would pass as
    // well.
    ASSERT_NE(some.find("c.example"), std::string::npos);
    EXPECT_EQ(some.find("a.example") < some.find("c.example"), aFirst);
}

}  // namespace
}  // namespace sentora
