#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "activity/ActivityPageState.h"
#include "connections/StoreFixture.h"
#include "support/ModelFixture.h"

namespace sentora {
namespace {

class ActivityPageStateTest : public testing::Test {
protected:
    std::unique_ptr<QSettings> settings() {
        return std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat);
    }
    void ingest(std::initializer_list<EventSpec> specs) {
        std::vector<tolva::FlowEvent> batch;
        for (const auto& spec : specs) batch.push_back(flowEvent(spec));
        model.connections().ingest(batch);
    }
    std::vector<QString> tableIPs(const ActivityPageState& state) {
        std::vector<QString> ips;
        for (const ActivityRow& row : state.tableRows().rows()) ips.push_back(row.ip);
        return ips;
    }

    QTemporaryDir folder;
    ModelFixture fixture;
    AppModel& model = fixture.make();
};

TEST_F(ActivityPageStateTest, StoreAndSearchReachTheRowsAndTheContent) {
    ActivityPageState state(settings());
    state.setModel(&model);
    EXPECT_EQ(state.content(), "empty");
    EXPECT_FALSE(state.hasHosts());

    QSignalSpy rows(&state, &ActivityPageState::rowsChanged);
    const double now = tolva::Date::now().secondsSince1970;
    ingest({{.app = "firefox", .host = "mail.example.com", .ip = "1.1.1.1", .verdict = tolva::Action::allow, .at = now},
            {.app = "curl", .ip = "2.2.2.2", .verdict = tolva::Action::deny, .at = now}});
    EXPECT_GE(rows.count(), 1);
    EXPECT_EQ(state.content(), "cards");
    ASSERT_EQ(state.cardRows().rows().size(), 3u);  // one section and its two rows
    EXPECT_TRUE(state.cardRows().rows()[0].header);
    EXPECT_EQ(state.cardRows().rows()[0].count, 2);

    state.setSearch("  MAIL ");
    ASSERT_EQ(state.cardRows().rows().size(), 2u);
    EXPECT_EQ(state.cardRows().rows()[1].destination, "mail.example.com");
    EXPECT_TRUE(state.askEnabled());

    state.setSearch(" nothing here ");
    EXPECT_EQ(state.content(), "noMatch");
    EXPECT_EQ(state.noMatchMessage(),
              "Nothing matches \u201C nothing here \u201D. Try an app name, a website or an address.");
    state.setSearch("   ");
    EXPECT_FALSE(state.askEnabled());
    EXPECT_EQ(state.content(), "cards");

    state.clear();
    EXPECT_EQ(state.content(), "empty");
}

TEST_F(ActivityPageStateTest, LayoutAndColumnsAreStoredAndSortReordersTheTable) {
    const double now = tolva::Date::now().secondsSince1970;
    ingest({{.app = "zoom", .ip = "1.1.1.1", .at = now - 5}, {.app = "apt", .ip = "2.2.2.2", .at = now}});
    {
        ActivityPageState state(settings());
        state.setModel(&model);
        QSignalSpy layout(&state, &ActivityPageState::layoutChanged);
        state.setLayout("Table");
        EXPECT_EQ(layout.count(), 1);
        EXPECT_EQ(state.content(), "table");
        EXPECT_EQ(tableIPs(state), (std::vector<QString>{"2.2.2.2", "1.1.1.1"}));  // newest first

        QSignalSpy sort(&state, &ActivityPageState::sortChanged);
        state.sortBy("app");
        EXPECT_EQ(sort.count(), 1);
        EXPECT_EQ(state.sortColumn(), "app");
        EXPECT_EQ(tableIPs(state), (std::vector<QString>{"2.2.2.2", "1.1.1.1"}));
        state.sortBy("app");
        EXPECT_EQ(tableIPs(state), (std::vector<QString>{"1.1.1.1", "2.2.2.2"}));
        state.sortBy("heartbeat");  // not sortable
        EXPECT_EQ(sort.count(), 2);

        QSignalSpy columns(&state, &ActivityPageState::columnsChanged);
        state.setColumnShown("verdict", false);
        EXPECT_EQ(columns.count(), 1);
        EXPECT_EQ(state.columns().size(), 6);
    }
    ActivityPageState reopened(settings());
    EXPECT_EQ(reopened.layout(), "Table");
    EXPECT_EQ(reopened.columns().size(), 6);

    auto corrupt = settings();
    corrupt->setValue("activityTableColumns", QByteArray("{\"version\":1,"));
    corrupt->setValue("activityLayout", "Grid");
    corrupt->sync();
    ActivityPageState defaults(settings());
    EXPECT_EQ(defaults.layout(), "Cards");
    EXPECT_EQ(defaults.columns().size(), 7);
}

}  // namespace
}  // namespace sentora
