// What the Rules page costs the GUI thread with 10,000 rules: one keystroke in its search and one
// change of its order, in the simple list and in the expert table, each a whole pass of filtering,
// ordering and the lists' update (goal: ≤ 16 ms each); and the page's part of a rule change.

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>
#include <array>
#include <string>
#include <vector>

#include "rules/RuleStore.h"
#include "ruleseditor/RulesPageState.h"
#include "scheduling/ManualScheduler.h"

namespace sentora {
namespace {

constexpr int storedRules = 10'000;

// Rules of 300 apps over hosts, domains and addresses, some grouped, some of the autopilot's,
// most of them used.
struct RulesPage {
    ManualScheduler clock;
    RuleStore store{RuleStore::Opened{}, RuleStore::Machine{}, clock, {}};
    QTemporaryDir folder;
    RulesPageState page{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};

    explicit RulesPage(bool expert) {
        std::vector<tolva::Rule> rules;
        RuleStore::Usage usage;
        const tolva::Date now = clock.now();
        for (int index = 0; index < storedRules; ++index) {
            tolva::Rule rule;
            rule.id = tolva::UUID::random();
            rule.app = tolva::AppIdentity{.signingID = "app" + std::to_string(index % 300),
                                          .teamID = std::nullopt,
                                          .path = "/usr/bin/app" + std::to_string(index % 300)};
            const std::string name = "host" + std::to_string(index) + ".example" + std::to_string(index % 40) + ".com";
            rule.remote = index % 5 == 0 ? tolva::RemoteMatcher::ip("10.1." + std::to_string(index / 256 % 256) + "." +
                                                                    std::to_string(index % 256))
                          : index % 3 == 0 ? tolva::RemoteMatcher::domain(name)
                                           : tolva::RemoteMatcher::host(name);
            rule.action = index % 2 == 0 ? tolva::Action::deny : tolva::Action::allow;
            if (index % 11 == 0) rule.group = index % 22 == 0 ? "Autopilot" : "Work";
            rule.createdAt = now.addingSeconds(-60.0 * index);
            if (index % 4 != 0) usage[rule.id] = {index % 97, now.addingSeconds(-37.0 * index)};
            rules.push_back(std::move(rule));
        }
        store.setRules(std::move(rules));
        store.setUsage(std::move(usage));
        page.showExpert(expert);
        page.setScheduler(&clock);
        page.setRules(&store);
    }
};

// Typing a word a letter at a time, then clearing it: every keystroke a new search.
void BM_RulesSearchKeystroke(benchmark::State& state, bool expert) {
    RulesPage rules(expert);
    const std::string word = "example17";
    std::size_t typed = 0;
    for (auto _ : state) {
        typed = (typed + 1) % (word.size() + 1);
        rules.page.setSearch(QString::fromStdString(word.substr(0, typed)));
    }
    state.counters["rows"] = static_cast<double>(storedRules);
}
BENCHMARK_CAPTURE(BM_RulesSearchKeystroke, list, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RulesSearchKeystroke, table, true)->Unit(benchmark::kMillisecond);

// The simple list's four orders in turn.
void BM_RulesListSortChange(benchmark::State& state) {
    RulesPage rules(false);
    const std::array<const char*, 4> sorts = {"mostUsed", "app", "newest", "recentlyUsed"};
    std::size_t next = 0;
    for (auto _ : state) rules.page.setListSort(sorts[next++ % sorts.size()]);
}
BENCHMARK(BM_RulesListSortChange)->Unit(benchmark::kMillisecond);

// The expert table's titles clicked in turn: texts, numbers and dates.
void BM_RulesTableSortChange(benchmark::State& state) {
    RulesPage rules(true);
    const std::array<const char*, 5> columns = {"app", "remote", "hits", "lastUsed", "note"};
    std::size_t next = 0;
    for (auto _ : state) rules.page.sortBy(columns[next++ % columns.size()]);
}
BENCHMARK(BM_RulesTableSortChange)->Unit(benchmark::kMillisecond);

// One stored rule switched off: the page hears of the new list and passes over it again (the
// store's own write and push are RuleStoreBench's).
void BM_RulesPageAfterARuleChange(benchmark::State& state) {
    RulesPage rules(false);
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto changed = rules.store.rules();
        auto& rule = changed[next++ % changed.size()];
        rule.enabled = !rule.enabled;
        state.ResumeTiming();
        rules.store.setRules(std::move(changed));
    }
}
BENCHMARK(BM_RulesPageAfterARuleChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora
