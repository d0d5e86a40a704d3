/*
 * Times three operations on a list of 100,000 rules: writing it out as text, parsing that text
 * back, and merging duplicates. The rules come from arithmetic on their index, so apart from
 * random ids the list has the same shape in each run. Two versions exist, one plain and one with
 * non-English names, and both are built on first use and then shared read-only. The import
 * benchmarks export their list first, so the timed loop covers the parse and its check, not the
 * writing.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rulelist/RuleDedupe.h"
#include "rulelist/RuleFile.h"

namespace {

using namespace tolva;

constexpr int ruleCount = 100'000;

// A rule list like a heavy user's: apps signed and unsigned, every kind of destination, options
// on most lines, and a few profiles and groups.
std::vector<Rule> manyRules() {
    std::vector<Rule> rules;
    rules.reserve(ruleCount);
    const std::optional<std::string> profiles[] = {std::nullopt, "Home", "Office"};
    const std::optional<std::string> groups[] = {std::nullopt, "Work", "Games", "Streaming"};
    for (int i = 0; i < ruleCount; ++i) {
        Rule rule;
        rule.id = UUID::random();
        // The remainders overlap on purpose or not, and changing one shifts the mix. Since 4
        // divides 500 and 300, case 0 yields 125 distinct ids and case 1 yields 75 distinct paths.
        // Remainder 3 leaves the rule without an app.
        switch (i % 4) {
            case 0:
                rule.app = AppIdentity{"org.example.app" + std::to_string(i % 500), "ABCDE12345", "", false, false};
                break;
            case 1:
                rule.app = AppIdentity{std::nullopt, std::nullopt,
                                       "/opt/Tools " + std::to_string(i % 300) + "/bin/tool", false, false};
                break;
            case 2: rule.app = AppIdentity{"curl", std::nullopt, "/usr/bin/curl", true, false}; break;
            default: break;
        }
        switch (i % 5) {
            case 0: rule.remote = RemoteMatcher::host("host" + std::to_string(i) + ".example.com"); break;
            case 1: rule.remote = RemoteMatcher::domain("tracker" + std::to_string(i) + ".example"); break;
            case 2:
                rule.remote =
                    RemoteMatcher::ip("10." + std::to_string(i % 256) + "." + std::to_string(i / 256 % 256) + ".7");
                break;
            case 3: rule.remote = RemoteMatcher::cidr("192.168." + std::to_string(i % 256) + ".0/24"); break;
            default: break;
        }
        if (i % 3 == 0) rule.port = PortRange{443, 443};
        if (i % 7 == 0) rule.proto = NetProto::udp;
        // Parity ties the action to the app kind: signed apps and curl (even i) are denied,
        // path-only and app-less rules (odd i) allowed.
        rule.action = i % 2 ? Action::allow : Action::deny;
        if (i % 11 == 0) rule.note = "added by \"hand\" #" + std::to_string(i);
        // Profiles change every 1,000 rules and groups every 250, so neighbours share a section.
        // Rule 1300 is in "Home" (1300 / 1000 = 1) and "Work" (1300 / 250 = 5, 5 % 4 = 1).
        rule.profile = profiles[i / 1000 % 3];
        rule.group = groups[i / 250 % 4];
        rules.push_back(std::move(rule));
    }
    return rules;
}

const std::vector<Rule>& sharedRules() {
    static const std::vector<Rule> rules = manyRules();
    return rules;
}

// The same list written by someone whose names are not in English: hosts, domains, program
// paths, notes and sections in other scripts.
const std::vector<Rule>& sharedNonASCIIRules() {
    static const std::vector<Rule> rules = [] {
        std::vector<Rule> list = manyRules();
        for (std::size_t i = 0; i < list.size(); ++i) {
            Rule& rule = list[i];
            const std::string n = std::to_string(i);
            // Remainders 2 and 3 keep their numeric addresses and ranges. Remainder 4 has no
            // destination in manyRules() but gains a host here.
            switch (i % 5) {
                case 0: rule.remote = RemoteMatcher::host("bücher" + n + ".straße.example"); break;
                case 1: rule.remote = RemoteMatcher::domain("новости" + n + ".пример"); break;
                case 4: rule.remote = RemoteMatcher::host("例え" + n + ".テスト"); break;
                default: break;
            }
            // Dereferencing the app relies on manyRules() setting one whenever i % 4 is 1; keep
            // the two conditions in step.
            if (i % 4 == 1) rule.app->path = "/opt/Outils " + std::to_string(i % 300) + "/bin/café";
            if (i % 11 == 0) rule.note = "ajoutée à la main «" + n + "»";
            if (rule.profile) rule.profile = *rule.profile + " Café";
        }
        return list;
    }();
    return rules;
}

void exportRules(benchmark::State& state) {
    const auto& rules = sharedRules();
    for (auto _ : state) benchmark::DoNotOptimize(RuleFile::exportRules(rules, Date{1'740'821'400}));
    state.SetItemsProcessed(state.iterations() * ruleCount);
}
BENCHMARK(exportRules)->Unit(benchmark::kMillisecond);

// Reading with a resolver that knows no app, so every identity decodes itself.
void importRulesOf(benchmark::State& state, const std::vector<Rule>& rules) {
    const std::string text = RuleFile::exportRules(rules, Date{1'740'821'400}).value();
    const RuleFile::AppResolver resolver = [](const auto&, const auto&) { return std::optional<AppIdentity>(); };
    for (auto _ : state) {
        const auto result = RuleFile::parse(text, resolver, Date{1'740'821'400});
        // A lost rule or a reported issue fails the run, so a fast but incomplete parse cannot
        // pass as a good figure. The contents of the rules are not compared.
        if (!result.issues.empty() || result.rules.size() != ruleCount) state.SkipWithError("import lost rules");
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * ruleCount);
}
// Goal: 100,000 rules in 0.5 s, whatever script their names are in.
void importRules(benchmark::State& state) { importRulesOf(state, sharedRules()); }
BENCHMARK(importRules)->Unit(benchmark::kMillisecond);
void importRulesWithNonASCIINames(benchmark::State& state) { importRulesOf(state, sharedNonASCIIRules()); }
BENCHMARK(importRulesWithNonASCIINames)->Unit(benchmark::kMillisecond);

void mergeDuplicates(benchmark::State& state) {
    const auto& rules = sharedRules();
    for (auto _ : state) benchmark::DoNotOptimize(RuleDedupe::merge(rules));
    state.SetItemsProcessed(state.iterations() * ruleCount);
}
BENCHMARK(mergeDuplicates)->Unit(benchmark::kMillisecond);

}  // namespace
