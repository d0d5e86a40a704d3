/*
 * Checks what the model does with incoming flow events and minute traffic totals. Received batches
 * gather in a backlog, a timed flush hands them on in pieces to the connection store, the agents
 * and the rule store, and an open menu holds that flush back up to a cap. Time moves only when a
 * test drives the fake scheduler, and the service calls land in one shared journal whose order is
 * compared. Tests that read rows back put a database in the fixture before make(). The backlog is
 * also tested alone, with numbered events that show order and loss.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "rules/RuleStore.h"
#include "shell/EventBacklog.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

// Every event names this rule as what decided it.
const tolva::UUID decidingRule = tolva::UUID::random();

// Each event gets its own id but shares the rule, so the store's hits for that rule equal the
// number of events handed on.
std::vector<tolva::FlowEvent> events(int count, tolva::FlowEvent::Kind kind = tolva::FlowEvent::Kind::opened) {
    std::vector<tolva::FlowEvent> batch(static_cast<std::size_t>(count));
    for (auto& event : batch) {
        event.id = tolva::UUID::random();
        event.kind = kind;
        event.remoteIP = "93.184.216.34";
        event.matchedRuleID = decidingRule;
    }
    return batch;
}

// The journal entries of one hand-on of `count` events (the rule store counts them unjournaled).
Journal handOn(int count) {
    // The order matters: connections come before agents in each hand-on, and a backlog sent in
    // pieces leaves one such pair per piece.
    const auto size = std::to_string(count);
    return {"connections.ingest " + size, "agents.observe " + size};
}

TEST(AppModelIntake, ABurstIsHandedOnTogetherHalfASecondAfterItsFirstBatch) {
    ModelFixture fixture;
    auto& model = fixture.make();
    model.receiveEvents(events(2));
    fixture.scheduler.advance(0.1);
    model.receiveEvents(events(3));
    // 0.1 + 0.39 leaves the clock at 0.49, just short of the flush. The next 0.01 reaches 0.5
    // counted from the first batch; a wait restarted by the second batch would end only at 0.6.
    fixture.scheduler.advance(0.39);
    EXPECT_TRUE(fixture.services.journal.empty());
    fixture.scheduler.advance(0.01);
    EXPECT_EQ(fixture.services.journal, handOn(5));
    EXPECT_EQ(model.eventsReceived(), 5u);
    EXPECT_EQ(fixture.services.rules->pendingUsage().at(decidingRule).hits, 5);
    // Long enough for a second timer, had the later batch started one, to fire and add entries.
    fixture.scheduler.advance(10);
    EXPECT_EQ(fixture.services.journal.size(), 2u);  // one flush for the whole burst
}

TEST(AppModelIntake, InTheBackgroundTheFirstEventChoosesFiveSeconds) {
    ModelFixture fixture;
    fixture.activity.setActive(false);
    auto& model = fixture.make();
    model.receiveEvents(events(1));
    fixture.activity.setActive(true);  // becoming active does not shorten the wait
    model.receiveEvents(events(1));
    // The second event arrives while active, where the wait would be half a second. An empty
    // journal at 4.9 shows that it neither shortened nor replaced the first event's five seconds.
    fixture.scheduler.advance(4.9);
    EXPECT_TRUE(fixture.services.journal.empty());
    fixture.scheduler.advance(0.1);
    EXPECT_EQ(fixture.services.journal, handOn(2));
}

TEST(AppModelIntake, WhileAMenuIsOpenTheFlushWaitsAndTakesEverythingGathered) {
    ModelFixture fixture;
    auto& model = fixture.make();
    fixture.menuTracking.menuOpened();
    model.receiveEvents(events(1));
    // The flush comes due here, but the open menu keeps it from running.
    fixture.scheduler.advance(0.5);
    model.receiveEvents(events(2));  // only gathered: the flush is still pending
    fixture.scheduler.advance(10);
    EXPECT_TRUE(fixture.services.journal.empty());
    // Closing the menu runs the held flush by itself: the journal is read without moving the
    // scheduler. The 1 and 2 events come out as a single hand-on of 3.
    fixture.menuTracking.menuClosed();
    EXPECT_EQ(fixture.services.journal, handOn(3));
    // With the menu closed the usual half-second wait applies again, adding one more pair of
    // entries to the first two.
    model.receiveEvents(events(1));
    fixture.scheduler.advance(0.5);
    EXPECT_EQ(fixture.services.journal.size(), 4u);
}

TEST(AppModelIntake, EventsHeldByAnOpenMenuAreCappedOldestFirst) {
    ModelFixture fixture;
    auto& model = fixture.make();
    fixture.menuTracking.menuOpened();
    // Fills the backlog exactly to its limit, so each of the three events that follow pushes one
    // out.
    model.receiveEvents(events(static_cast<int>(AppModel::heldEventLimit)));
    model.receiveEvents(events(3));
    // The cap is applied on receipt, before any flush is due, and the received count still
    // includes the events that were dropped. Only totals are compared here; which events give way
    // is settled by the backlog's own dropping test.
    EXPECT_EQ(model.heldEventsDropped(), 3u);
    EXPECT_EQ(model.eventsReceived(), AppModel::heldEventLimit + 3);
    fixture.scheduler.advance(0.5);
    fixture.menuTracking.menuClosed();
    // Closing the menu may leave further pieces queued as tasks of their own, so these are run
    // before the totals are read.
    fixture.scheduler.runDue();
    EXPECT_EQ(fixture.services.connections->totalEvents(), static_cast<qint64>(AppModel::heldEventLimit));
    // What gave way is counted where the store shows it: received = counted + lost.
    EXPECT_EQ(fixture.services.connections->lostEvents(), 3);
}

TEST(AppModelIntake, ABacklogLargerThanAPieceIsHandedOnPieceByPieceWithTheLoopBetween) {
    ModelFixture fixture;
    auto& model = fixture.make();
    const int size = static_cast<int>(AppModel::flushPieceSize);
    // Makes three pieces: two full ones and a last one of 3 events.
    model.receiveEvents(events(2 * size + 3));
    fixture.scheduler.advance(0.49);
    // Each piece is a task of its own, so whatever else is due runs between them.
    EXPECT_TRUE(fixture.scheduler.runNextBy(0.5));
    EXPECT_EQ(fixture.services.journal, handOn(size));
    // The later pieces are due at the same moment as the first, 0.5, so splitting adds no further
    // waiting time.
    EXPECT_TRUE(fixture.scheduler.runNextBy(0.5));
    EXPECT_TRUE(fixture.scheduler.runNextBy(0.5));
    EXPECT_FALSE(fixture.scheduler.runNextBy(1)) << "no piece left";
    Journal expected = handOn(size);
    for (const auto& entry : handOn(size)) expected.push_back(entry);
    for (const auto& entry : handOn(3)) expected.push_back(entry);
    EXPECT_EQ(fixture.services.journal, expected);
    EXPECT_EQ(fixture.services.connections->totalEvents(), 2 * size + 3);
}

// Reads the whole settings, changes one field and writes them back, so the other settings stay as
// they were.
void keepFlowLog(ModelFixture& fixture, bool kept) {
    auto settings = fixture.services.rules->appSettings();
    settings.flowLogEnabled = kept;
    fixture.services.rules->setAppSettings(settings);
}

TEST(AppModelIntake, TheFlowLogIsWrittenOnlyWhenKept) {
    // A new fixture and database for each pass keep the rows of one setting out of the count for
    // the other.
    for (bool kept : {false, true}) {
        ModelFixture fixture;
        auto database = tolva::testing::inMemoryDatabase();
        fixture.services.database = database;
        auto& model = fixture.make();
        keepFlowLog(fixture, kept);
        model.receiveEvents(events(4));
        fixture.scheduler.advance(0.5);
        EXPECT_EQ(*database->flowLogCount(), kept ? 4 : 0) << kept;
    }
}

// Events numbered from `first` on, in their pid.
std::vector<tolva::FlowEvent> numbered(int first, int count) {
    auto batch = events(count);
    for (int index = 0; index < count; ++index) batch[static_cast<std::size_t>(index)].pid = first + index;
    return batch;
}

std::vector<int> numbersOf(const std::vector<tolva::FlowEvent>& batch) {
    std::vector<int> numbers;
    for (const auto& event : batch) numbers.push_back(event.pid);
    return numbers;
}

// Takes every piece; each must be non-empty and at most `size` events.
std::vector<int> takeAll(EventBacklog& backlog, std::size_t size) {
    // The numbers are joined in the order the pieces come out, so comparing them with a range
    // shows a lost, repeated or misplaced event.
    std::vector<int> numbers;
    while (!backlog.empty()) {
        const auto piece = backlog.take();
        EXPECT_TRUE(!piece.empty() && piece.size() <= size) << piece.size();
        const auto more = numbersOf(piece);
        numbers.insert(numbers.end(), more.begin(), more.end());
    }
    return numbers;
}

// The end is left out: range(5, 21) holds the 16 numbers from 5 to 20.
std::vector<int> range(int first, int end) {
    std::vector<int> numbers;
    for (int number = first; number < end; ++number) numbers.push_back(number);
    return numbers;
}

TEST(EventBacklog, PiecesKeepArrivalOrderWhateverTheBatchSizes) {
    EventBacklog backlog(5);
    // Small batches joined, an empty one, one larger than a piece, then small ones again.
    int next = 0;
    // The counts add up to 21 and next carries the numbering across batches, so the pids run from
    // 0 to 20 without a gap.
    for (const int count : {1, 2, 0, 2, 12, 3, 1}) {
        backlog.add(numbered(next, count));
        next += count;
    }
    EXPECT_EQ(backlog.size(), 21u);
    // 1 + 2 + 0 + 2 fills a piece of five exactly. It takes pids 0 to 4, which is why the
    // remaining pieces must give 5 to 20.
    EXPECT_EQ(backlog.take().size(), 5u);  // the first three batches, joined
    EXPECT_EQ(takeAll(backlog, 5), range(5, 21));
    // Taking from an empty backlog is allowed and gives an empty piece.
    EXPECT_TRUE(backlog.take().empty());
}

TEST(EventBacklog, DroppingKeepsTheNewestInOrder) {
    EventBacklog backlog(5);
    backlog.add(numbered(0, 4));
    backlog.add(numbered(4, 8));
    backlog.add(numbered(12, 9));
    // The backlog holds 4 + 8 + 9 = 21 events, so a limit of 30 drops nothing.
    EXPECT_EQ(backlog.dropOldestBeyond(30), 0u);
    // 21 - 15 = 6, so pids 0 to 5 go. The cut falls inside the second batch, whose remaining
    // events must stay in place.
    EXPECT_EQ(backlog.dropOldestBeyond(15), 6u);  // all of the first batch, two of the second
    EXPECT_EQ(backlog.size(), 15u);
    backlog.add(numbered(21, 2));
    // Two more events make 17, so pids 6 and 7 go as well and 8 to 22 remain, exactly 15. Dropping
    // must still work from the right place after an earlier cut.
    EXPECT_EQ(backlog.dropOldestBeyond(15), 2u);
    EXPECT_EQ(takeAll(backlog, 5), range(8, 23));
    EXPECT_EQ(backlog.dropOldestBeyond(0), 0u);
}

// Traffic counters are unsigned but the rows hold signed values. A plain conversion of huge would
// give -1, so the expected result is largest instead.
constexpr std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

TEST(AppModelRollUps, MinuteTrafficRowsCapBytesAtTheLargestSignedValue) {
    ModelFixture fixture;
    auto database = tolva::testing::inMemoryDatabase();
    fixture.services.database = database;
    auto& model = fixture.make();
    const tolva::Date minute{1'700'000'040.0};
    model.recordMinuteTraffic(minute, {{"system:curl", {.bytesIn = huge, .bytesOut = 10, .flows = 2, .blocked = 1}},
                                       {"path:/opt/app", {.bytesIn = 5, .bytesOut = 6, .flows = 1, .blocked = 0}}});
    auto rows = *database->traffic(minute, minute.addingSeconds(60));
    // Sorting by key makes the comparison independent of the order the query returns; "path:"
    // sorts before "system:".
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.appKey < b.appKey; });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (tolva::TrafficSample{minute, 60, "path:/opt/app", 5, 6, 1, 0}));
    EXPECT_EQ(rows[1], (tolva::TrafficSample{minute, 60, "system:curl", largest, 10, 2, 1}));
}

TEST(AppModelRollUps, NoHostRowsAndNoIndexingWhileTheFlowLogIsOff) {
    ModelFixture fixture;
    auto database = tolva::testing::inMemoryDatabase();
    fixture.services.database = database;
    auto& model = fixture.make();
    const tolva::Date minute{1'700'000'040.0};
    // The flow log was not turned on in this test, so the totals must leave neither a row nor a
    // journal entry.
    model.recordMinuteHostTraffic(minute, {{{"system:curl", "example.com"}, {.flows = 1}}});
    EXPECT_TRUE(database->hostTraffic(minute, minute.addingSeconds(3600))->empty());
    EXPECT_TRUE(fixture.services.journal.empty());
}

TEST(AppModelRollUps, HostRowsAreLocatedAndIndexedWithOrWithoutASummary) {
    ModelFixture fixture;
    auto database = tolva::testing::inMemoryDatabase();
    fixture.services.database = database;
    auto& model = fixture.make();
    keepFlowLog(fixture, true);
    tolva::FlowEvent opened = events(1).front();
    opened.app.signingID = "curl";
    opened.remoteHost = "example.com";
    opened.remotePort = 443;
    fixture.services.connections->ingest(std::span(&opened, 1));
    // Taken after the ingest, which writes a journal entry of its own.
    const auto mark = fixture.services.journal.size();
    const tolva::Date minute{1'700'000'040.0};
    model.recordMinuteHostTraffic(
        minute, {{{"system:curl", "example.com"}, {.bytesIn = huge, .bytesOut = 1, .flows = 1, .blocked = 0}}});
    model.recordMinuteHostTraffic(minute, {{{"system:curl", "10.1.2.3"}, {.bytesIn = 1, .flows = 1}}});

    // No location databases here: the hosts are indexed without an owner; the one without a
    // summary has an empty category.
    const auto journal = fixture.journalSince(mark);
    ASSERT_EQ(journal.size(), 2u);
    // Looking for the text at position 0 only makes this a prefix test, so the category that
    // follows is left open. The next check compares the whole entry and so proves its category
    // empty.
    EXPECT_EQ(journal[0].rfind("memory.index example.com - ", 0), 0u) << journal[0];
    EXPECT_EQ(journal[1], "memory.index 10.1.2.3 - ");
    // The range begins at the full hour, 840 seconds before the minute, so rows stamped with
    // either time are found.
    auto rows = *database->hostTraffic(tolva::Date{1'699'999'200.0}, minute.addingSeconds(3600));
    ASSERT_EQ(rows.size(), 2u);
    const auto found =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.host == "example.com"; });
    // Stops the test before the end iterator could be dereferenced.
    ASSERT_NE(found, rows.end());
    EXPECT_EQ(found->bytesIn, largest);
}

}  // namespace
}  // namespace sentora
