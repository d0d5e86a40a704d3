// What the Rules page costs the GUI thread with 10,000 rules: one keystroke in its search and one
// change of its order, in the simple list and in the expert table, each a whole pass of filtering,
// ordering and the lists' update (goal: ≤ 16 ms each), alone and with the page's views until the
// next frame (the window figures: run under a display, `scripts/on-desktop`); and the page's part
// of a rule change.

#include <benchmark/benchmark.h>

#include <time.h>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>

#include <array>
#include <string>
#include <vector>

#include "BenchShell.h"
#include "navigation/Page.h"
#include "rules/RuleStore.h"
#include "ruleseditor/RulesPageState.h"
#include "scheduling/ManualScheduler.h"

namespace sentora {
namespace {

constexpr int storedRules = 10'000;
constexpr int settleCeilingMs = 30'000;

// Rules of 300 apps over hosts, domains and addresses, some grouped, some of the autopilot's,
// most of them used.
void fillRules(RuleStore& store, tolva::Date now) {
    std::vector<tolva::Rule> rules;
    RuleStore::Usage usage;
    for (int index = 0; index < storedRules; ++index) {
        tolva::Rule rule;
        rule.id = tolva::UUID::random();
        rule.app = tolva::AppIdentity{.signingID = "app" + std::to_string(index % 300),
                                      .teamID = std::nullopt,
                                      .path = "/usr/bin/app" + std::to_string(index % 300)};
        const std::string name = "host" + std::to_string(index) + ".example" + std::to_string(index % 40) + ".com";
        rule.remote = index % 5 == 0   ? tolva::RemoteMatcher::ip("10.1." + std::to_string(index / 256 % 256) + "." +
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
}

// The page's state alone, over a store of its own.
struct RulesPage {
    ManualScheduler clock;
    RuleStore store{RuleStore::Opened{}, RuleStore::Machine{}, clock, {}};
    QTemporaryDir folder;
    RulesPageState page{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};

    explicit RulesPage(bool expert) {
        fillRules(store, clock.now());
        page.showExpert(expert);
        page.setScheduler(&clock);
        page.setRules(&store);
    }
};

// The main window on the Rules page over the model's store, the page's views included: what a
// keystroke or a click costs the GUI thread until the next frame is on screen.
struct RulesWindow {
    ShellWindows app{{{"snapshot", false}, {"startPage", static_cast<int>(Page::rules)}}};
    QQuickWindow* window = nullptr;
    RulesPageState* page = nullptr;

    explicit RulesWindow(bool expert) {
        fillRules(app.shell.model.rules(), app.shell.scheduler.now());
        window = app.open("main");
        for (int waited = 0; !page && waited < settleCeilingMs; waited += 100) {
            runFor(100);
            page = window->findChild<RulesPageState*>();
        }
        if (page) page->showExpert(expert);
        runFor(500);
    }
    ~RulesWindow() { window->close(); }

    // GUI-thread CPU seconds from `change` until the frame that shows it.
    template <class Change>
    double measure(Change change) {
        const double start = guiThreadSeconds();
        change();
        window->update();
        waitForFrame(*window);
        return guiThreadSeconds() - start;
    }
    static double guiThreadSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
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

void BM_RulesWindowSearchKeystroke(benchmark::State& state, bool expert) {
    RulesWindow rules(expert);
    if (!rules.page) {
        state.SkipWithError("the main window shows no Rules page");
        return;
    }
    const std::string word = "example17";
    std::size_t typed = 0;
    for (auto _ : state) {
        typed = (typed + 1) % (word.size() + 1);
        state.SetIterationTime(
            rules.measure([&] { rules.page->setSearch(QString::fromStdString(word.substr(0, typed))); }));
    }
}
BENCHMARK_CAPTURE(BM_RulesWindowSearchKeystroke, list, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RulesWindowSearchKeystroke, table, true)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RulesWindowSortChange(benchmark::State& state, bool expert) {
    RulesWindow rules(expert);
    if (!rules.page) {
        state.SkipWithError("the main window shows no Rules page");
        return;
    }
    const std::array<const char*, 4> sorts = {"mostUsed", "app", "newest", "recentlyUsed"};
    const std::array<const char*, 5> columns = {"app", "remote", "hits", "lastUsed", "note"};
    std::size_t next = 0;
    for (auto _ : state) {
        const std::size_t at = next++;
        state.SetIterationTime(rules.measure([&] {
            if (expert) {
                rules.page->sortBy(columns[at % columns.size()]);
            } else {
                rules.page->setListSort(sorts[at % sorts.size()]);
            }
        }));
    }
}
BENCHMARK_CAPTURE(BM_RulesWindowSortChange, list, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RulesWindowSortChange, table, true)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora
