#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database/TolvaDatabase.h"
#include "rules/RuleStore.h"
#include "scheduling/ManualScheduler.h"
#include "support/FakeServices.h"
#include "support/Fakes.h"
#include "support/TestDatabase.h"

namespace sentora {

// A rule store over a real in-memory database, pushing to a fake filter link.
struct RuleStoreFixture {
    ManualScheduler clock;
    Journal journal;
    FakeExtensionClient link{journal};
    std::shared_ptr<tolva::TolvaDatabase> database = tolva::testing::inMemoryDatabase();
    std::unique_ptr<RuleStore> store;

    // Without built-in rules unless the test gives some.
    RuleStore& make(std::vector<tolva::RemoteMatcher> builtIns = {}) {
        store = std::make_unique<RuleStore>(RuleStore::Opened{database, std::nullopt}, RuleStore::Machine{}, clock,
                                            std::move(builtIns));
        store->setExtensionClient(&link);
        return *store;
    }
    std::vector<tolva::Rule> stored() const { return *database->rules(); }
    std::string pushOf(std::size_t rules) const { return "link.rules " + std::to_string(rules); }
};

// A deny rule for `host`, any app, created at `created` (seconds since 1970).
inline tolva::Rule hostRule(const std::string& host, double created = 1'700'000'000,
                            tolva::Action action = tolva::Action::deny) {
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.remote = tolva::RemoteMatcher::host(host);
    rule.action = action;
    rule.createdAt = tolva::Date{created};
    return rule;
}

// The rules' ids, in order.
inline std::vector<tolva::UUID> idsOf(const std::vector<tolva::Rule>& rules) {
    std::vector<tolva::UUID> ids;
    for (const auto& rule : rules) ids.push_back(rule.id);
    return ids;
}

}  // namespace sentora
