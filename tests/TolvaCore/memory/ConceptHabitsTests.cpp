/*
 * Checks how remembered decisions are summed into one habit per host concept, with counts, decayed
 * weights, blocked domains, example hosts and a policy. Records made by decision() go to
 * ConceptHabits::build together with a fixed date, and the resulting map is read directly or
 * through policyOf(). Privacy kinds such as tracking can earn a block and function kinds such as
 * updates can earn an allow, but not the other way round.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "memory/ConceptHabits.h"
#include "memory/DecisionRecord.h"

namespace tolva {
namespace {

using enum HostConcept;
using Policy = ConceptHabit::Policy;

const Date today = Date::fromReferenceInterval(800'000'000);
constexpr double day = 86'400;

// A remembered decision about `host` (its domain the last two labels) with the given concepts.
DecisionRecord decision(std::string host, std::vector<HostConcept> concepts, bool blocked, double ageInDays = 0,
                        double weight = 1) {
    DecisionRecord record;
    // The second search starts just before the last dot: t.one.example has dots at 5 and 1, so its
    // domain is one.example. With a single dot, as in u0.example, nothing more is found and the
    // host is its own domain.
    const auto dot = host.rfind('.', host.rfind('.') - 1);
    record.domain = dot == std::string::npos ? host : host.substr(dot + 1);
    // Moved only after the domain has been cut from it.
    record.host = std::move(host);
    record.concepts = std::move(concepts);
    record.blocked = blocked;
    record.date = today.addingSeconds(-ageInDays * day);
    record.weight = weight;
    return record;
}

// An absent concept and a habit without a policy both read as none, so a table row need not tell
// them apart.
Policy policyOf(const std::vector<DecisionRecord>& records, HostConcept hostConcept) {
    const auto habits = ConceptHabits::build(records, today);
    const auto habit = habits.find(hostConcept);
    return habit == habits.end() ? Policy::none : habit->second.policy;
}

TEST(ConceptHabits, NoConceptsNoHabits) {
    EXPECT_TRUE(ConceptHabits::build({}, today).empty());
    // A record without concepts belongs to no habit, so even a block leaves the map empty.
    EXPECT_TRUE(ConceptHabits::build(std::vector{decision("a.example", {}, true)}, today).empty());
}

TEST(ConceptHabits, PoliciesOfPrivacyAndFunctionKinds) {
    const auto blocks = [](HostConcept c, std::vector<std::string> hosts) {
        std::vector<DecisionRecord> records;
        for (auto& host : hosts) records.push_back(decision(std::move(host), {c}, true));
        return records;
    };
    // Takes the records by value, so tracking3 and weighingTen stay unchanged for the rows that
    // reuse them.
    const auto plus = [](std::vector<DecisionRecord> records, DecisionRecord more) {
        records.push_back(std::move(more));
        return records;
    };
    const auto allows = [](HostConcept c, int count) {
        std::vector<DecisionRecord> records;
        for (int i = 0; i < count; ++i) records.push_back(decision("u" + std::to_string(i) + ".example", {c}, false));
        return records;
    };
    const auto tracking3 = blocks(tracking, {"t.one.example", "x.two.example", "y.two.example"});
    // Blocked weight is 4 + 4 + 2 = 10, so allowed weight may reach 1 but not 1.001. The tenth is
    // of the blocked weight, not of the total: 1.001 / 11.001 would still be below a tenth.
    const std::vector weighingTen = {decision("t.one.example", {tracking}, true, 0, 4),
                                     decision("x.two.example", {tracking}, true, 0, 4),
                                     decision("y.two.example", {tracking}, true, 0, 2)};
    struct Case {
        const char* name;
        std::vector<DecisionRecord> records;
        HostConcept hostConcept;
        Policy policy;
    };
    // A block policy needs three blocks on at least two domains. An allow 600 days old weighs
    // about 0.1 against a limit of 0.3 for three fresh blocks, so the policy stands; a fresh one
    // weighs 1 and ends it. An allow policy needs five allows and no block: one from 3000 days ago
    // weighs next to nothing but still counts.
    const Case cases[] = {
        {"three blocks on one domain", blocks(ads, {"a.one.example", "b.one.example", "c.one.example"}), ads,
         Policy::none},
        {"three blocks on two domains", tracking3, tracking, Policy::block},
        {"two blocks", blocks(tracking, {"t.one.example", "x.two.example"}), tracking, Policy::none},
        {"one fresh allow against three blocks", plus(tracking3, decision("z.three.example", {tracking}, false)),
         tracking, Policy::none},
        {"one allow 600 days old", plus(tracking3, decision("z.three.example", {tracking}, false, 600)), tracking,
         Policy::block},
        {"allowed weight exactly a tenth", plus(weighingTen, decision("z.three.example", {tracking}, false, 0, 1)),
         tracking, Policy::block},
        {"allowed weight above a tenth", plus(weighingTen, decision("z.three.example", {tracking}, false, 0, 1.001)),
         tracking, Policy::none},
        {"five allows of updates", allows(updates, 5), updates, Policy::allow},
        {"four allows of push", allows(push, 4), push, Policy::none},
        {"five allows and an old block", plus(allows(updates, 5), decision("u.example", {updates}, true, 3000)),
         updates, Policy::none},
        {"blocks of a function kind", blocks(signIn, {"a.one.example", "b.two.example", "c.three.example"}), signIn,
         Policy::none},
        {"allows of a privacy kind", allows(telemetry, 9), telemetry, Policy::none},
    };
    for (const auto& c : cases) EXPECT_EQ(policyOf(c.records, c.hostConcept), c.policy) << c.name;
}

TEST(ConceptHabits, WeightsDecayWithAHalfLifeOf180DaysAndCountsDoNot) {
    const std::vector records = {decision("a.one.example", {telemetry}, true, 180),
                                 decision("b.one.example", {telemetry}, false, 600, 3),
                                 decision("c.one.example", {telemetry}, true, -180)};
    const ConceptHabit habit = ConceptHabits::build(records, today).at(telemetry);
    EXPECT_EQ(habit.blockedCount, 2);
    EXPECT_EQ(habit.allowedCount, 1);
    EXPECT_DOUBLE_EQ(habit.blockedWeight, 0.5 + 2.0);  // a future date weighs more, unclamped
    // 600 days are 3.33 half-lives, so a weight of 3 shrinks to about 0.3.
    EXPECT_NEAR(habit.allowedWeight, 3 * std::exp2(-600.0 / 180), 1e-12);
    EXPECT_EQ(habit.domains, (std::set<std::string>{"one.example"}));
}

TEST(ConceptHabits, ExamplesAreTheNewestDistinctBlockedHostsAndOrderDoesNotMatter) {
    std::vector<DecisionRecord> records;
    const char* hosts[] = {"m1.a.example", "m2.b.example", "m2.b.example", "m3.c.example",
                           "m4.d.example", "m5.a.example", "m6.b.example", "m7.c.example"};
    // Ages run from 8 days down to 1, so the hosts at the end of the array are the newest and no
    // two dates tie.
    for (int i = 0; i < 8; ++i) records.push_back(decision(hosts[i], {telemetry, ads}, true, 8 - i));
    // Its domain e.example must stay out of the set below, which is built from blocks alone.
    records.push_back(decision("allowed.e.example", {telemetry}, false, 1000));
    DecisionRecord noHost = decision("x.f.example", {telemetry}, true, 100);
    // Without a host the record cannot be an example, but it still adds f.example to the domains
    // and brings the count to 9.
    noHost.host.reset();
    records.push_back(noHost);

    const auto habits = ConceptHabits::build(records, today);
    const ConceptHabit& habit = habits.at(telemetry);
    EXPECT_EQ(habit.examples, (std::vector<std::string>{"m7.c.example", "m6.b.example", "m5.a.example"}));
    EXPECT_EQ(habit.domains, (std::set<std::string>{"a.example", "b.example", "c.example", "d.example", "f.example"}));
    EXPECT_EQ(habit.blockedCount, 9);
    EXPECT_EQ(habit.policy, Policy::block);
    EXPECT_EQ(habits.at(ads).blockedCount, 8);

    // The ages differ, so any permutation must give the same habit; the test does not depend on
    // how a library's shuffle uses the seed.
    auto shuffled = records;
    std::ranges::shuffle(shuffled, std::mt19937(7));
    const auto again = ConceptHabits::build(shuffled, today);
    EXPECT_EQ(again.at(telemetry).blockedCount, habit.blockedCount);
    EXPECT_EQ(again.at(telemetry).domains, habit.domains);
    EXPECT_EQ(again.at(telemetry).examples, habit.examples);
    // Floating-point sums depend on the order of adding, so the last digits may differ.
    EXPECT_NEAR(again.at(telemetry).blockedWeight, habit.blockedWeight, 1e-12);

    // Among records of one date, the input order decides the examples.
    const std::vector sameDay = {decision("p.a.example", {ads}, true), decision("q.b.example", {ads}, true),
                                 decision("r.c.example", {ads}, true), decision("s.d.example", {ads}, true)};
    EXPECT_EQ(ConceptHabits::build(sameDay, today).at(ads).examples,
              (std::vector<std::string>{"p.a.example", "q.b.example", "r.c.example"}));
}

}  // namespace
}  // namespace tolva
