/*
 * Tests which temporary rules survive when expireRules runs at a start of the filter. The outcome
 * depends on two things: whether the stored boot matches the one passed in, and, within the same
 * boot, whether a rule's process still runs. The fixture keeps an in-memory database and a fake
 * process table, and reads or overwrites the stored boot time directly in the settings table to
 * set up each situation.
 */
#include <gtest/gtest.h>

#include <set>

#include "StoreTestSupport.h"
#include "database/TolvaDatabase.h"

namespace tolva {
namespace {

constexpr std::int64_t boot = 1'700'000'000;

// The number fills the last place of the UUID, so it must be a single digit or the parse fails. It
// also sets the creation time, 1001 for number 1, which fixes the order in which rules are listed.
Rule ruleLiving(Lifetime lifetime, int number) {
    Rule rule;
    rule.id = *UUID::parse("00000000-0000-4000-8000-00000000000" + std::to_string(number));
    rule.lifetime = lifetime;
    rule.createdAt = Date{1000.0 + number};
    return rule;
}

// A process table where only the listed ids run; it remembers what it was asked.
struct FakeProcesses {
    std::set<std::int32_t> running;
    std::vector<std::pair<std::int32_t, Date>> asked;

    // The returned context holds a pointer to this object, which must therefore outlive it and
    // stay where it is.
    LifetimeContext context() {
        return LifetimeContext{[this](std::int32_t pid, Date seenAt) {
            asked.emplace_back(pid, seenAt);
            return running.contains(pid);
        }};
    }
};

class RuleExpiry : public ::testing::Test {
protected:
    std::shared_ptr<TolvaDatabase> database = testing::inMemoryDatabase();
    FakeProcesses processes;

    // Replaces the whole list, so rules left from an earlier step are gone, while the stored boot
    // time stays.
    void store(std::vector<Rule> rules) { ASSERT_TRUE(database->replaceRules(rules)); }

    std::vector<Lifetime::Kind> remainingKinds() {
        std::vector<Lifetime::Kind> kinds;
        const auto rules = database->rules();
        for (const Rule& rule : rules.value()) kinds.push_back(rule.lifetime.kind());
        return kinds;
    }
    // An absent row and a failed read both come back as an empty string.
    std::string storedBootTime() {
        auto text = database->pool().read([](Connection& c) -> std::expected<std::string, DatabaseError> {
            auto query = TOLVA_TRY(c.prepare("SELECT value FROM settings WHERE key = 'bootTime'"));
            return TOLVA_TRY(query.firstRow([](const Statement& row) { return row.text(0); })).value_or("");
        });
        return text.value_or("");
    }
    void setStoredBootTime(const std::string& text) {
        ASSERT_TRUE(database->pool().write([&](Connection& c) -> std::expected<void, DatabaseError> {
            auto statement = TOLVA_TRY(c.prepare("INSERT OR REPLACE INTO settings VALUES ('bootTime', ?)"));
            statement.bindText(1, text);
            return statement.run();
        }));
    }
};

TEST_F(RuleExpiry, FirstStartOfABootDropsEveryRuleTiedToTheBootOrAProcess) {
    processes.running = {42};
    store({ruleLiving(Lifetime::untilRestart(), 1), ruleLiving(Lifetime::untilAppQuits(42), 2),
           ruleLiving(Lifetime::forever(), 3)});

    // The process id 42 runs again, but after a reboot it is some other program.
    EXPECT_EQ(database->expireRules({boot}, processes.context()), 2);
    EXPECT_EQ(remainingKinds(), (std::vector{Lifetime::Kind::forever}));
    EXPECT_EQ(storedBootTime(), "1700000000");

    // The first call recorded this boot, so the same kinds of rule now survive: the boot matches
    // and process 42 is still listed as running.
    store({ruleLiving(Lifetime::untilRestart(), 1), ruleLiving(Lifetime::untilAppQuits(42), 2)});
    EXPECT_EQ(database->expireRules({boot}, processes.context()), 0);
    EXPECT_EQ(remainingKinds(), (std::vector{Lifetime::Kind::untilRestart, Lifetime::Kind::untilAppQuits}));
}

TEST_F(RuleExpiry, TheBootIdentifierTellsARebootFromAStepOfTheWallClock) {
    store({ruleLiving(Lifetime::untilRestart(), 1)});
    // A database of an earlier version holds only the boot time: that decides once more.
    setStoredBootTime(std::to_string(boot));
    // The stored time equals the one passed, so the rule stays. This call must also record the
    // identifier, because the next one is recognised by it alone.
    EXPECT_EQ(database->expireRules({boot, "boot-a"}, processes.context()), 0);
    // The wall clock was stepped an hour between two starts of the filter: the same boot.
    EXPECT_EQ(database->expireRules({boot + 3600, "boot-a"}, processes.context()), 0);
    EXPECT_EQ(storedBootTime(), std::to_string(boot + 3600));
    // Another boot, even at the stored boot time.
    EXPECT_EQ(database->expireRules({boot + 3600, "boot-b"}, processes.context()), 1);
    EXPECT_EQ(remainingKinds(), std::vector<Lifetime::Kind>{});
}

TEST_F(RuleExpiry, StoredBootTimeMustBeExactlyADecimalInteger) {
    // The flag says whether the text counts as the boot at 1700000000. If it does, the rule stays
    // and the count is 0; if not, the start is taken for a new boot and the count is 1.
    const std::pair<const char*, bool> cases[] = {
        {"1700000000", true},
        {"+1700000000", true},
        {" 1700000000", false},
        {"1700000000.0", false},
        {"1700000000 ", false},
        {"+-1700000000", false},
        {"", false},
        {"1700000001", false},
    };
    for (const auto& [text, sameBoot] : cases) {
        // Set again for each case, since the expiry before it may have stored its own boot time.
        setStoredBootTime(text);
        store({ruleLiving(Lifetime::untilRestart(), 1)});
        EXPECT_EQ(database->expireRules({boot}, processes.context()), sameBoot ? 0 : 1) << '"' << text << '"';
    }
}

TEST_F(RuleExpiry, WithinABootOnlyRulesOfGoneProcessesGo) {
    setStoredBootTime(std::to_string(boot));
    processes.running = {7};
    store({ruleLiving(Lifetime::untilAppQuits(7), 1), ruleLiving(Lifetime::untilAppQuits(8), 2),
           ruleLiving(Lifetime::untilRestart(), 3)});
    // A row whose JSON does not decode, yet whose column marks it as tied to a process. It must
    // not fail the expiry, add to the count or lead to a question about a process.
    ASSERT_TRUE(database->pool().write([](Connection& c) {
        return c.execute(
            "INSERT INTO rules (id, action, lifetimeKind, createdAt, json) "
            "VALUES ('unreadable', 'deny', 'untilAppQuits', 0, 'not json')");
    }));

    EXPECT_EQ(database->expireRules({boot}, processes.context()), 1);
    EXPECT_EQ(remainingKinds(), (std::vector{Lifetime::Kind::untilAppQuits, Lifetime::Kind::untilRestart}));
    // Each process is judged as the one that held the id when its rule was made.
    EXPECT_EQ(processes.asked, (std::vector<std::pair<std::int32_t, Date>>{{7, Date{1001}}, {8, Date{1002}}}));
}

}  // namespace
}  // namespace tolva
