// The rule store's figure: one rule change with 10,000 stored rules, on the GUI thread: the
// write, the reload of the whole list and its push (encoded as the filter link sends it).
// Goal: 50 ms.

#include <benchmark/benchmark.h>

#include "database/TolvaDatabase.h"
#include "link/ExtensionClient.h"
#include "rules/RuleStore.h"
#include "scheduling/ManualScheduler.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

constexpr int storedRules = 10'000;

// Encodes every push as the real link does before handing it to its socket.
struct EncodingLink final : ExtensionClient {
    LinkState state() const override { return LinkState::connectedWith(true); }
    void connect() override {}
    void sendRules(std::span<const tolva::Rule> rules) override {
        bytes = tolva::JSON::encode(std::vector<tolva::Rule>(rules.begin(), rules.end())).size();
    }
    void sendSettings(const tolva::FilterSettings&) override {}
    void sendEncodedSettings(std::vector<std::uint8_t>) override {}
    void sendShields(std::vector<std::uint8_t>) override {}
    std::size_t bytes = 0;
};

tolva::Rule ruleFor(int index) {
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.app = tolva::AppIdentity{.signingID = "app" + std::to_string(index % 300),
                                  .teamID = std::nullopt,
                                  .path = "/usr/bin/app" + std::to_string(index % 300),
                                  .isPlatformBinary = true};
    rule.remote = tolva::RemoteMatcher::host("host" + std::to_string(index) + ".example.com");
    rule.createdAt = tolva::Date{1'700'000'000.0 + index};
    return rule;
}

// A store over a database file holding 10,000 rules.
struct LoadedStore {
    tolva::testing::TemporaryFolder folder;
    ManualScheduler clock;
    EncodingLink link;
    std::unique_ptr<RuleStore> store;

    LoadedStore() {
        std::vector<tolva::Rule> rules;
        for (int index = 0; index < storedRules; ++index) rules.push_back(ruleFor(index));
        auto database = *tolva::TolvaDatabase::open(folder / "tolva.sqlite");
        (void)database->replaceRules(rules);
        store = std::make_unique<RuleStore>(RuleStore::Opened{database, std::nullopt}, RuleStore::Machine{}, clock,
                                            std::vector<tolva::RemoteMatcher>{});
        store->setExtensionClient(&link);
    }
};

void BM_UpsertWith10000Rules(benchmark::State& state) {
    LoadedStore loaded;
    auto rule = loaded.store->rules()[storedRules / 2];
    for (auto _ : state) {
        rule.enabled = !rule.enabled;
        loaded.store->upsert(rule);
    }
    state.counters["pushedKB"] = static_cast<double>(loaded.link.bytes) / 1024;
}
BENCHMARK(BM_UpsertWith10000Rules)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_AddTenRulesWith10000Rules(benchmark::State& state) {
    LoadedStore loaded;
    int next = storedRules;
    for (auto _ : state) {
        std::vector<tolva::Rule> added;
        for (int index = 0; index < 10; ++index) added.push_back(ruleFor(next++));
        loaded.store->addRules(added);
    }
}
BENCHMARK(BM_AddTenRulesWith10000Rules)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace sentora
