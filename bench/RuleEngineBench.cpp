#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

#include "engine/RuleEngine.h"
#include "hosts/Categorizer.h"
#include "shields/ShieldSet.h"

// The rule engine under the load the filter expects: 10, 1,000 or 10,000 rules, 200,000 threat
// names, 2,000 threat ranges and seven shields holding two million name hashes between them.
// All data is generated here from fixed seeds.

namespace {

using namespace tolva;

// Bytes the C heap holds in live allocations (single-threaded use: the main arena and mmapped
// blocks), for the engine's memory figure.
std::int64_t heapBytesInUse() {
    const auto info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

constexpr int appCount = 200;
constexpr int siteCount = 5'000;
constexpr int threatNameCount = 200'000;
constexpr int threatRangeCount = 2'000;
constexpr int shieldHashCount = 2'000'000;

AppIdentity appNumber(int n) {
    return AppIdentity{"com.vendor" + std::to_string(n) + ".App", "TEAM" + std::to_string(100'000 + n),
                       "/Applications/App" + std::to_string(n) + ".app/Contents/MacOS/App", false, false};
}
std::string siteName(int n) { return "site" + std::to_string(n) + ".com"; }
std::string threatName(int n) { return "t" + std::to_string(n) + ".threat" + std::to_string(n % 997) + ".net"; }
std::string shieldName(int shield, int n) {
    return "s" + std::to_string(n) + ".shield" + std::to_string(shield) + ".org";
}

std::string addressFor(std::mt19937& random) {
    std::uniform_int_distribution<int> octet(1, 223);
    return std::to_string(octet(random)) + "." + std::to_string(octet(random)) + "." + std::to_string(octet(random)) +
           "." + std::to_string(octet(random));
}

// A realistic mix: mostly per-app host and domain rules from prompt answers, some addresses,
// ranges and any-destination rules, a few quick rules.
std::vector<Rule> generateRules(int count) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> app(0, appCount - 1);
    std::uniform_int_distribution<int> site(0, siteCount - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<Rule> rules;
    rules.reserve(count);
    for (int i = 0; i < count; ++i) {
        Rule rule{.id = UUID::random(), .createdAt = Date{1'700'000'000.0 + i}};
        rule.action = percent(random) < 70 ? Action::allow : Action::deny;
        if (percent(random) < 70) rule.app = appNumber(app(random));
        const int kind = percent(random);
        if (kind < 40)
            rule.remote = RemoteMatcher::host("www." + siteName(site(random)));
        else if (kind < 65)
            rule.remote = RemoteMatcher::domain(siteName(site(random)));
        else if (kind < 75)
            rule.remote = RemoteMatcher::ip(addressFor(random));
        else if (kind < 80)
            rule.remote = RemoteMatcher::cidr(addressFor(random) + "/24");
        else
            rule.remote = RemoteMatcher::any();
        // "Anywhere" and quick rules are the user's word about one app, never about every app.
        const bool anywhere = rule.remote.kind() == RemoteMatcher::Kind::any;
        if (anywhere && !rule.app) rule.app = appNumber(app(random));
        if (percent(random) < 20) rule.port = PortRange{443, 443};
        if (!anywhere && rule.app && percent(random) < 3) rule.setQuick(true);
        rules.push_back(std::move(rule));
    }
    return rules;
}

const std::shared_ptr<const ShieldSet>& sevenShields() {
    static const auto set = [] {
        ShieldSet::Lists lists;
        const int perShield = shieldHashCount / 7;
        int shieldNumber = 0;
        for (const Shield shield : allCases<Shield>()) {
            std::vector<std::uint64_t> hashes;
            hashes.reserve(perShield);
            for (int n = 0; n < perShield; ++n) hashes.push_back(DomainHashSet::nameHash(shieldName(shieldNumber, n)));
            lists.emplace(shield, DomainHashSet::fromUnsortedHashes(std::move(hashes)));
            ++shieldNumber;
        }
        return std::make_shared<const ShieldSet>(std::move(lists),
                                                 DomainHashSet::fromNames(std::vector<std::string>{"dns.doh.example"}));
    }();
    return set;
}

RuleEngine::Inputs generateInputs(int ruleCount) {
    // The process's categorizer, shared without being owned.
    const std::shared_ptr<const Categorizer> categorizer(std::shared_ptr<const Categorizer>(), &Categorizer::shared());
    RuleEngine::Inputs in(*Calendar::inTimeZone("UTC"), categorizer, sevenShields());
    in.rules = generateRules(ruleCount);
    in.ipBlocklist = {"198.18.0.0/15", "192.0.2.77"};
    in.threatDomains.reserve(threatNameCount);
    for (int n = 0; n < threatNameCount; ++n) in.threatDomains.push_back(threatName(n));
    std::mt19937 random(99);
    std::uniform_int_distribution<int> prefix(12, 28);
    for (int n = 0; n < threatRangeCount; ++n)
        in.threatIPs.push_back(addressFor(random) + "/" + std::to_string(prefix(random)));
    in.securityLevel = SecurityLevel::coffeeShop;
    return in;
}

// Flows that hit rules, threat names, shields, or nothing at all.
std::vector<FlowContext> generateFlows() {
    std::mt19937 random(777);
    std::uniform_int_distribution<int> app(0, appCount - 1);
    std::uniform_int_distribution<int> site(0, siteCount - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<FlowContext> flows;
    for (int i = 0; i < 4'096; ++i) {
        const int kind = percent(random);
        std::optional<std::string> host;
        if (kind < 50)
            host = "www." + siteName(site(random));
        else if (kind < 65)
            host = "cdn.img." + siteName(site(random));
        else if (kind < 75)
            host = threatName(percent(random) * 1'000);
        else if (kind < 85)
            host = shieldName(percent(random) % 7, percent(random) * 100);
        else if (kind < 95)
            host = "unknown" + std::to_string(i) + ".example.net";
        flows.emplace_back(appNumber(app(random)), 1000 + i, host, addressFor(random), percent(random) < 90 ? 443 : 80,
                           NetProto::tcp, Direction::outbound, std::nullopt, Date{1'704'110'400});
    }
    return flows;
}

const RuleEngine& engineWith(int ruleCount) {
    static std::map<int, std::unique_ptr<RuleEngine>> engines;
    auto& engine = engines[ruleCount];
    if (!engine) engine = std::make_unique<RuleEngine>(generateInputs(ruleCount));
    return *engine;
}

double percentile(std::vector<double>& samples, double fraction) {
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

// Each call is timed on its own, so the median and the 99th percentile can be reported.
void ruleEngineDecide(benchmark::State& state) {
    const RuleEngine& engine = engineWith(static_cast<int>(state.range(0)));
    static const auto flows = generateFlows();
    const LifetimeContext lifetimes{[](std::int32_t, Date) { return true; }};
    std::vector<double> nanoseconds;
    nanoseconds.reserve(1 << 20);
    std::size_t next = 0;
    for (auto _ : state) {
        const auto& flow = flows[next++ % flows.size()];
        const auto start = std::chrono::steady_clock::now();
        auto decision = engine.decide(flow, lifetimes);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(decision);
        if (nanoseconds.size() < nanoseconds.capacity())
            nanoseconds.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    state.counters["median_ns"] = percentile(nanoseconds, 0.5);
    state.counters["p99_ns"] = percentile(nanoseconds, 0.99);
}
BENCHMARK(ruleEngineDecide)->Arg(10)->Arg(1'000)->Arg(10'000);

// Building the engine from its inputs (the inputs themselves are made outside the timing).
void ruleEngineBuild(benchmark::State& state) {
    const auto in = generateInputs(static_cast<int>(state.range(0)));
    std::int64_t retained = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::int64_t before = heapBytesInUse();
        auto copy = in;
        state.ResumeTiming();
        RuleEngine engine(std::move(copy));
        state.PauseTiming();
        retained = heapBytesInUse() - before;
        benchmark::DoNotOptimize(engine);
        state.ResumeTiming();
    }
    // What the engine holds once its inputs are gone (the shields are shared, not copied).
    state.counters["engine_MB"] = static_cast<double>(retained) / (1 << 20);
}
BENCHMARK(ruleEngineBuild)->Arg(10)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
