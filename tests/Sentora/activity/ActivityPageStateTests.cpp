/*
 * Feeds batches of connection events into the model's store and checks what ActivityPageState
 * makes of them: its content state, the rows for cards and table, and the signals sent on the way.
 * The page sees the model only after `giveServices`; layout and columns come from the QSettings
 * passed to its constructor. A batch may wait for the store's next second, so tests either tick
 * after it or check that wait. The last two tests build their own ModelFixture, because a database
 * has to be set in its services before `make()`.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "activity/ActivityPageState.h"
#include "connections/StoreFixture.h"
#include "database/TolvaDatabase.h"
#include "navigation/Navigation.h"
#include "rules/RuleStore.h"
#include "shields/ShieldSet.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

// The addresses of the table's rows, as their texts show them.
std::vector<QString> tableIPs(const ActivityPageState& state) {
    // Rows and texts share one index, so the result is in the order shown and tests can check
    // sorting with it.
    std::vector<QString> ips;
    for (std::size_t i = 0; i < state.tableRows().rows().size(); ++i) ips.push_back(state.tableRows().texts(i)->ip);
    return ips;
}

class ActivityPageStateTest : public testing::Test {
protected:
    // Each call opens a new QSettings on the same file, so a page made later in a test reads what
    // an earlier one stored.
    std::unique_ptr<QSettings> settings() {
        return std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
    }
    // A batch, then the store's second, by which the page shows every batch.
    void ingest(std::initializer_list<EventSpec> specs) {
        batchOnly(specs);
        model.connections().tickSecond(fixture.scheduler.now());
    }
    // Without the tick the store decides whether the batch shows at once or waits, which is what
    // the test of the store's second needs.
    void batchOnly(std::initializer_list<EventSpec> specs) {
        std::vector<tolva::FlowEvent> batch;
        for (const auto& spec : specs) batch.push_back(flowEvent(spec));
        model.connections().ingest(batch);
    }

    QTemporaryDir folder;
    ModelFixture fixture;
    // Members initialise in the order declared, so `fixture` has to stand above this reference to
    // the model it makes.
    AppModel& model = fixture.make();
};

TEST_F(ActivityPageStateTest, StoreAndSearchReachTheRowsAndTheContent) {
    ActivityPageState state(settings());
    giveServices(state, model);
    EXPECT_EQ(state.content(), "empty");
    EXPECT_FALSE(state.hasHosts());

    QSignalSpy rows(&state, &ActivityPageState::rowsChanged);
    const double now = tolva::Date::now().secondsSince1970;
    ingest({{.app = "firefox", .host = "mail.example.com", .ip = "1.1.1.1", .verdict = tolva::Action::allow, .at = now},
            {.app = "curl", .ip = "2.2.2.2", .verdict = tolva::Action::deny, .at = now}});
    // A lower bound only, since both the batch and the tick after it may announce rows.
    EXPECT_GE(rows.count(), 1);
    EXPECT_EQ(state.content(), "cards");
    // An ASSERT, because the lines below index into the rows and must not run on a shorter list.
    ASSERT_EQ(state.cardRows().rows().size(), 3u);  // one section and its two rows
    EXPECT_TRUE(state.cardRows().rows()[0].header);
    // The section counts destinations and not itself: 2 here, out of 3 rows. An allowed and a
    // denied connection share it.
    EXPECT_EQ(state.cardRows().rows()[0].count, 2);

    // The search ignores case and outer spaces, so this finds mail.example.com. The section stays
    // above its one match, which makes 2 rows and puts the match at index 1.
    state.setSearch("  MAIL ");
    ASSERT_EQ(state.cardRows().rows().size(), 2u);
    EXPECT_EQ(state.cardRows().texts(1)->destination, "mail.example.com");
    EXPECT_TRUE(state.askEnabled());

    // The message below quotes the search as typed, spaces included, although matching trims it.
    state.setSearch(" nothing here ");
    EXPECT_EQ(state.content(), "noMatch");
    EXPECT_EQ(state.noMatchMessage(),
              "Nothing matches \u201C nothing here \u201D. Try an app name, a website or an address.");
    // Spaces alone count as no search: all cards return and there is nothing to ask.
    state.setSearch("   ");
    EXPECT_FALSE(state.askEnabled());
    EXPECT_EQ(state.content(), "cards");

    state.clear();
    EXPECT_EQ(state.content(), "empty");
}

// Under traffic a batch comes every half second: the first after a quiet second shows at once,
// the next waits for the store's second, and the page draws once for both.
TEST_F(ActivityPageStateTest, BatchesWithinASecondShowTogetherAtTheStoresSecond) {
    ActivityPageState state(settings());
    giveServices(state, model);
    // Counts afresh on each call, section rows included, so the test compares against `first` and
    // not a fixed number.
    const auto rows = [&] { return state.cardRows().rows().size(); };
    batchOnly({{.ip = "1.1.1.1"}});
    const auto first = rows();
    EXPECT_GT(first, 0u);
    batchOnly({{.ip = "2.2.2.2"}});
    EXPECT_EQ(rows(), first);
    // This tick draws the batch that was held back; the one after it finds nothing waiting and is
    // the quiet second.
    model.connections().tickSecond(fixture.scheduler.now());
    EXPECT_EQ(rows(), first + 1u);
    // A quiet second: the next batch shows at once again.
    model.connections().tickSecond(fixture.scheduler.now());
    batchOnly({{.ip = "3.3.3.3"}});
    EXPECT_EQ(rows(), first + 2u);
}

// Events that never reached the store are said on the page.
TEST_F(ActivityPageStateTest, LostEventsAreSaid) {
    ActivityPageState state(settings());
    giveServices(state, model);
    EXPECT_EQ(state.lostText(), "");
    QSignalSpy said(&state, &ActivityPageState::lostChanged);
    // No event is ingested here: the count alone has to raise the signal and the text. The pattern
    // below takes 1234 with or without a separator after the 1.
    model.connections().countLost(1234);
    EXPECT_EQ(said.count(), 1);
    // The count in the locale's digits.
    EXPECT_THAT(state.lostText().toStdString(),
                testing::MatchesRegex("1.?234 connection reports never reached Sentora: the figures here are short by "
                                      "that many\\."));
}

TEST_F(ActivityPageStateTest, ACardsFactsAreMadeForItsDestinationWhenItOpens) {
    ActivityPageState state(settings());
    giveServices(state, model);
    ingest(
        {{.app = "firefox", .host = "mail.example.com", .ip = "1.1.1.1", .at = tolva::Date::now().secondsSince1970}});
    ASSERT_EQ(state.cardRows().rows().size(), 2u);
    // Row 0 is the section, so the card is row 1. Its facts are asked for by app key and remote,
    // not by row number.
    const HostKey key = state.cardRows().rows()[1].key;
    const auto facts = state.factsOf(QString::fromStdString(key.appKey), QString::fromStdString(key.remote));
    ASSERT_FALSE(facts.isEmpty());
    EXPECT_EQ(facts.front().toMap().value("label").toString(), "IP address");
    EXPECT_EQ(facts.front().toMap().value("value").toString(), "1.1.1.1");
    // A known app with a remote that the store does not hold gives an empty list.
    EXPECT_TRUE(state.factsOf(QString::fromStdString(key.appKey), "gone.example").isEmpty());
}

TEST_F(ActivityPageStateTest, NewShieldListsReachTheBlockedCardsMascots) {
    ActivityPageState state(settings());
    giveServices(state, model);
    ingest({{.app = "steam",
             .host = "games.example",
             .ip = "3.3.3.3",
             .verdict = tolva::Action::deny,
             .at = tolva::Date::now().secondsSince1970}});
    // As the card's view reads it, and asks again when told of the row.
    const ActivityRows& cards = state.cardRows();
    // Goes through `data()` on each call, so it sees the value of that moment and not one kept
    // from before.
    const auto mascots = [&] { return cards.data(cards.index(1), ActivityRows::RowRole).toMap().value("mascots"); };
    EXPECT_TRUE(mascots().toStringList().isEmpty()) << "no lists loaded yet";

    // Made after the ingest, so that only signals caused by loading the lists are counted.
    QSignalSpy changed(&cards, &QAbstractItemModel::dataChanged);
    tolva::ShieldSet::Lists lists;
    lists.emplace(tolva::Shield::gaming, tolva::DomainHashSet::fromNames(std::vector<std::string>{"games.example"}));
    // The host is on the gaming list alone, so loading must announce just row 1, the card, and
    // leave the section row 0 out.
    fixture.services.shields->load(tolva::ShieldSet(std::move(lists), {}));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(mascots().toStringList(), QStringList{"MascotParental"});

    fixture.services.shields->load({});
    EXPECT_TRUE(mascots().toStringList().isEmpty()) << "the lists in force, not those of the block";
}

TEST_F(ActivityPageStateTest, LayoutAndColumnsAreStoredAndSortReordersTheTable) {
    const double now = tolva::Date::now().secondsSince1970;
    // Ingested before a page exists: a page given its services later still shows what the store
    // already holds. apt is 5 seconds newer than zoom.
    ingest({{.app = "zoom", .ip = "1.1.1.1", .at = now - 5}, {.app = "apt", .ip = "2.2.2.2", .at = now}});
    {
        // The block ends this page before the next one opens on the same settings file.
        ActivityPageState state(settings());
        giveServices(state, model);
        QSignalSpy layout(&state, &ActivityPageState::layoutChanged);
        state.setLayout("Table");
        EXPECT_EQ(layout.count(), 1);
        EXPECT_EQ(state.content(), "table");
        EXPECT_EQ(tableIPs(state), (std::vector<QString>{"2.2.2.2", "1.1.1.1"}));  // newest first

        QSignalSpy sort(&state, &ActivityPageState::sortChanged);
        // The first sort by app is ascending, apt before zoom, which happens to equal the
        // newest-first order. Hence the signal and the column name are checked too.
        state.sortBy("app");
        EXPECT_EQ(sort.count(), 1);
        EXPECT_EQ(state.sortColumn(), "app");
        EXPECT_EQ(tableIPs(state), (std::vector<QString>{"2.2.2.2", "1.1.1.1"}));
        state.sortBy("app");
        EXPECT_EQ(tableIPs(state), (std::vector<QString>{"1.1.1.1", "2.2.2.2"}));
        // An unsortable column is ignored: the count stays at the 2 signals from sorting by app.
        state.sortBy("heartbeat");  // not sortable
        EXPECT_EQ(sort.count(), 2);

        QSignalSpy columns(&state, &ActivityPageState::columnsChanged);
        state.setColumnShown("verdict", false);
        EXPECT_EQ(columns.count(), 1);
        EXPECT_EQ(state.columns().size(), 6);
    }
    // Never given services: layout and columns have to come from the settings alone.
    ActivityPageState reopened(settings());
    EXPECT_EQ(reopened.layout(), "Table");
    EXPECT_EQ(reopened.columns().size(), 6);

    // Cut-off JSON and a layout name the page does not know: each must fall back to its default,
    // Cards and all 7 columns, and not fail.
    auto corrupt = settings();
    corrupt->setValue("activityTableColumns", QByteArray("{\"version\":1,"));
    corrupt->setValue("activityLayout", "Grid");
    // `corrupt` is still open when the next page reads the file, so its values are written out
    // explicitly.
    corrupt->sync();
    ActivityPageState defaults(settings());
    EXPECT_EQ(defaults.layout(), "Cards");
    EXPECT_EQ(defaults.columns().size(), 7);
}

TEST_F(ActivityPageStateTest, ANewCardSlidesInOnceEvenWhenTheSearchHidItMeanwhile) {
    ActivityPageState state(settings());
    giveServices(state, model);
    const double now = tolva::Date::now().secondsSince1970;
    ingest({{.app = "zoom", .ip = "1.1.1.1", .at = now}, {.app = "apt", .ip = "2.2.2.2", .at = now - 10}});
    auto sliding = [&] {
        std::vector<QString> ips;
        for (std::size_t i = 0; i < state.cardRows().rows().size(); ++i) {
            if (state.cardRows().rows()[i].slideIn) ips.push_back(state.cardRows().texts(i)->ip);
        }
        return ips;
    };
    EXPECT_EQ(sliding(), std::vector<QString>{"1.1.1.1"});  // the one first seen 10 s ago stays put
    // Hides zoom's card and then brings it back; a card returning from a search must not slide in
    // a second time.
    state.setSearch("apt");
    state.setSearch("");
    EXPECT_TRUE(sliding().empty());
    // Only curl is new to the page. zoom has the same event time but has already had its slide.
    ingest({{.app = "curl", .ip = "3.3.3.3", .at = now}});
    EXPECT_EQ(sliding(), std::vector<QString>{"3.3.3.3"});
}

// A flush that changes one destination among many tells the views of that row alone, so the lists
// keep their delegates and place; a new destination is inserted.
TEST_F(ActivityPageStateTest, ARefreshTellsOnlyOfTheRowsWhoseDestinationChanged) {
    ActivityPageState state(settings());
    state.showLayout("Table");
    giveServices(state, model);
    const double now = tolva::Date::now().secondsSince1970;
    // Three different times fix the newest-first order, so the row numbers checked below are
    // certain.
    ingest({{.ip = "1.1.1.1", .at = now - 3}, {.ip = "2.2.2.2", .at = now - 2}, {.ip = "3.3.3.3", .at = now - 1}});
    ASSERT_EQ(tableIPs(state), (std::vector<QString>{"3.3.3.3", "2.2.2.2", "1.1.1.1"}));
    const QAbstractItemModel& table = *qobject_cast<QAbstractItemModel*>(state.table());
    // The spies start after the first fill, so they hear only the two refreshes that follow.
    QSignalSpy reset(&table, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&table, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&table, &QAbstractItemModel::rowsInserted);

    // Reusing the time `now - 3` keeps this destination last; a newer time would move the row as
    // well as change it.
    ingest({{.ip = "1.1.1.1", .at = now - 3}});  // a second flow to the oldest, last in the table
    ASSERT_EQ(changed.count(), 1);
    // First and last row of the signal's range are both 2, so exactly one row was named.
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 2);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 2);
    EXPECT_EQ(table.data(table.index(2, 0), ActivityRows::RowRole).toMap().value("open"), "2");

    ingest({{.ip = "4.4.4.4", .at = now}});
    EXPECT_EQ(tableIPs(state), (std::vector<QString>{"4.4.4.4", "3.3.3.3", "2.2.2.2", "1.1.1.1"}));
    ASSERT_EQ(inserted.count(), 1);
    // Argument 1 of `rowsInserted` is the first new row: the newest destination goes in at the
    // top.
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    // Covers both refreshes: neither may fall back to a reset, which would cost views their place.
    EXPECT_EQ(reset.count(), 0);
}

// The host menu acts on the table's selection when the clicked row is in it, else on that row;
// its rules go through the rule store into its database file, one per summary.
TEST(ActivityHostMenu, ActsOnTheSelectedRowsAndStoresTheirRules) {
    tolva::testing::TemporaryFolder folder;
    const auto file = folder / "tolva.sqlite";
    ModelFixture fixture;
    // Must come before `make()`, so that the model is built with this database.
    fixture.services.database = RuleStore::Opened::at(file).database;
    ASSERT_TRUE(fixture.services.database);
    AppModel& model = fixture.make();
    const double now = tolva::Date::now().secondsSince1970;
    std::vector<tolva::FlowEvent> batch{
        flowEvent({.app = "firefox", .host = "mail.example.com", .ip = "1.1.1.1", .at = now}),
        flowEvent({.app = "firefox", .resolved = "dns.example", .ip = "9.9.9.9", .port = 53, .at = now - 1}),
        flowEvent({.app = "curl", .host = "ads.example", .ip = "3.3.3.3", .at = now - 2})};
    model.connections().ingest(batch);
    QTemporaryDir settingsFolder;
    ActivityPageState state(std::make_unique<QSettings>(settingsFolder.filePath("s.ini"), QSettings::IniFormat));
    giveServices(state, model);
    state.showLayout("Table");
    const QString firefox = QString::fromStdString(batch[0].app.appKey());
    const QString curl = QString::fromStdString(batch[2].app.appKey());
    // Looks the key up by address, as a row's remote need not be its IP. An address not in the
    // table gives a null string.
    auto remoteOf = [&](const QString& ip) {
        const auto ips = tableIPs(state);
        for (std::size_t i = 0; i < ips.size(); ++i) {
            if (ips[i] == ip) return QString::fromStdString(state.tableRows().rows()[i].key.remote);
        }
        return QString();
    };
    auto selectedIPs = [&] {
        std::vector<QString> ips;
        for (std::size_t i = 0; i < state.tableRows().rows().size(); ++i) {
            if (state.tableRows().rows()[i].selected) ips.push_back(state.tableRows().texts(i)->ip);
        }
        return ips;
    };

    state.select(firefox, remoteOf("9.9.9.9"), "only");
    state.select(firefox, remoteOf("1.1.1.1"), "toggle");
    EXPECT_EQ(selectedIPs(), (std::vector<QString>{"1.1.1.1", "9.9.9.9"}));

    state.openMenu(firefox, remoteOf("9.9.9.9"));  // a selected row: the menu takes both
    state.addRule("denyHost");                     // the name-lookup row gets the resolver's address
    // Takes a single destination: the first selected in table order, not the row the menu was
    // opened on.
    state.investigate();
    using Investigation = std::pair<std::string, std::string>;
    EXPECT_EQ(model.navigation().investigation(),
              (Investigation{firefox.toStdString(), remoteOf("1.1.1.1").toStdString()}));  // the first of them
    state.showOnGlobe();
    EXPECT_EQ(model.connections().selectedHost(), (HostKey{firefox.toStdString(), remoteOf("1.1.1.1").toStdString()}));
    state.openMenu(curl, remoteOf("3.3.3.3"));  // not selected: that row alone
    // A rule for all apps carries no app, hence the `nullopt` expected among the stored rules.
    state.addRule("blockIPForAllApps");
    state.openMenu(firefox, "gone.example");  // no longer in the store: nothing
    state.addRule("allowHost");
    // Clears the earlier investigation, so that finding none afterwards proves the call did
    // nothing.
    model.navigation().closeInvestigation();
    state.investigate();
    EXPECT_EQ(model.navigation().investigation(), std::nullopt);

    // Opens the file a second time, so the rules are read from disk and not from the model's
    // memory.
    const auto stored = RuleStore::Opened::at(file).database->rules();
    ASSERT_TRUE(stored);
    std::vector<std::tuple<std::optional<std::string>, std::string, tolva::Action>> made;
    for (const tolva::Rule& rule : *stored) {
        if (rule.group == "Built-in") continue;
        made.emplace_back(rule.app ? std::optional(rule.app->appKey()) : std::nullopt, rule.remote.text(), rule.action);
    }
    using Made = decltype(made)::value_type;
    // The three calls store 2 + 1 + 0 rules: two selected rows, one single row, and none for the
    // missing host. Their order does not matter.
    EXPECT_THAT(made,
                testing::UnorderedElementsAre(Made{firefox.toStdString(), "mail.example.com", tolva::Action::deny},
                                              Made{firefox.toStdString(), "9.9.9.9", tolva::Action::deny},
                                              Made{std::nullopt, "3.3.3.3", tolva::Action::deny}));

    // Leaving the table forgets its selection and sort.
    state.sortBy("app");
    state.showLayout("Cards");
    state.showLayout("Table");
    EXPECT_TRUE(selectedIPs().empty());
    EXPECT_EQ(state.sortColumn(), "time");
}

// A history question is answered over the database's traffic samples and clears the search;
// with the connection history off the card asks for the setting and the search stays.
TEST(ActivityHistory, AnswersFromStoredTrafficOnlyWhenTheHistoryIsKept) {
    tolva::testing::TemporaryFolder folder;
    ModelFixture fixture;
    fixture.services.database = RuleStore::Opened::at(folder / "tolva.sqlite").database;
    ASSERT_TRUE(fixture.services.database);
    AppModel& model = fixture.make();
    const tolva::Date now = tolva::Date::now();
    // This live flow is what lets the answer name firefox; "system:gone" gets samples but no flow.
    std::vector<tolva::FlowEvent> batch{flowEvent({.app = "firefox", .ip = "1.1.1.1", .at = now.secondsSince1970})};
    model.connections().ingest(batch);
    const std::string firefox = batch[0].app.appKey();
    const std::vector<tolva::HostTrafficSample> samples{{.date = now.addingSeconds(-3600),
                                                         .appKey = firefox,
                                                         .host = "mail.example.com",
                                                         .bytesOut = 5'000'000,
                                                         .flows = 1},
                                                        {.date = now.addingSeconds(-3600),
                                                         .appKey = "system:gone",
                                                         .host = "old.example",
                                                         .bytesOut = 2'000'000,
                                                         .flows = 1}};
    ASSERT_TRUE(fixture.services.database->addHostTraffic(samples));
    QTemporaryDir settingsFolder;
    ActivityPageState state(std::make_unique<QSettings>(settingsFolder.filePath("s.ini"), QSettings::IniFormat));
    giveServices(state, model);
    QSignalSpy changed(&state, &ActivityPageState::historyChanged);

    state.setSearch("  which apps sent data  ");
    // The history is still off, so the card keeps the trimmed question but no answer.
    state.askHistory();
    EXPECT_EQ(state.history().value("question").toString(), "which apps sent data");
    EXPECT_FALSE(state.history().value("answered").toBool());
    EXPECT_EQ(state.search(), "  which apps sent data  ");

    // Changes one field of the current settings and hands the whole set back, leaving the others
    // as they were.
    auto settings = model.rules().appSettings();
    settings.flowLogEnabled = true;
    model.rules().setAppSettings(settings);
    state.askHistory();
    EXPECT_EQ(state.search(), "");
    const QVariantMap history = state.history();
    EXPECT_TRUE(history.value("answered").toBool());
    // 5,000,000 + 2,000,000 bytes make 7.0 MB in decimal units; the samples set no received bytes.
    EXPECT_EQ(history.value("summary").toString(), "2 apps match: 7.0 MB sent, Zero bytes received.");
    const QVariantList apps = history.value("apps").toList();
    ASSERT_EQ(apps.size(), 2);
    // A live app by its name, one no longer seen by its key.
    EXPECT_EQ(apps[0].toMap().value("name").toString(), "firefox");
    // The host comes from the stored sample; the live flow had only the address 1.1.1.1.
    EXPECT_EQ(apps[0].toMap().value("hosts").toString(), "mail.example.com");
    EXPECT_EQ(apps[1].toMap().value("name").toString(), "system:gone");
    EXPECT_FALSE(apps[1].toMap().value("known").toBool());

    // Earlier steps sent signals too, so closing is measured as exactly one more.
    const int before = changed.count();
    state.closeHistory();
    EXPECT_TRUE(state.history().isEmpty());
    EXPECT_EQ(changed.count(), before + 1);
}

}  // namespace
}  // namespace sentora
