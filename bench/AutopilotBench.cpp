// The autopilot's per-prompt work: features and score, a learning step, the stored model, and
// recall over the decision memory.
#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "autopilot/AutopilotModel.h"
#include "autopilot/FlowFeatures.h"
#include "database/TolvaDatabase.h"
#include "embedding/HashingEmbedder.h"
#include "memory/AutopilotBrain.h"
#include "memory/ConceptHabits.h"
#include "memory/DecisionRecord.h"
#include "support/TemporaryFolder.h"
#include "vectors/VectorStore.h"

namespace {

using namespace tolva;

// sampleFlow picks from this with a fixed bound of 10, so a word added here is never drawn, and
// one removed lets the index run past the end, until that bound changes too.
const char* const hostWords[] = {"api",    "cdn",    "telemetry", "login",   "ads",
                                 "update", "static", "push",      "metrics", "www"};
const char* const brands[] = {"Apple", "Google", "GitHub", "Cloudflare", "Datadog"};

// Flows of many apps to many hosts, on a few networks and in a few modes.
FlowFeatures sampleFlow(std::mt19937& random) {
    // Gives 0 to n - 1 for a positive n; zero would divide by zero. Each call advances the shared
    // generator, so adding or dropping a draw changes every later flow made from the same seed.
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    FlowFeatures f;
    f.appKey = "TEAM" + std::to_string(pick(50)) + ":org.example.app" + std::to_string(pick(50));
    // Drawn apart from the team inside appKey, so the two usually differ; about a quarter of the
    // flows have none.
    f.teamID = pick(4) == 0 ? std::nullopt : std::optional<std::string>("TEAM" + std::to_string(pick(50)));
    f.isSigned = pick(10) != 0;
    // Ten words times 400 sites give at most 4,000 different hosts.
    f.host = std::string(hostWords[pick(10)]) + "." + "site" + std::to_string(pick(400)) + ".example.com";
    f.category = static_cast<Category>(pick(6));
    // The brand is drawn only when the first draw is 0, so flows use differing numbers of draws.
    if (pick(2) == 0) f.brand = brands[pick(5)];
    f.country = pick(2) == 0 ? "DE" : "US";
    f.port = pick(5) == 0 ? 80 : 443;
    f.seenBeforeForApp = pick(2) == 0;
    f.hour = pick(24);
    // Four names and two security levels make at most eight combinations.
    f.network = NetworkContext::makeID("Network " + std::to_string(pick(4)), std::nullopt,
                                       pick(3) == 0 ? WiFiSecurityLevel::open : WiFiSecurityLevel::strong);
    f.mode = static_cast<SecurityLevel>(pick(5));
    return f;
}

// A model that learned from a few thousand answers: its map holds tens of thousands of keys.
AutopilotModel trainedModel(std::mt19937& random, int answers) {
    AutopilotModel model = AutopilotModel::fresh();
    // The answers are random and unrelated to the flows: the training gives the model a realistic
    // number of keys, not sensible predictions.
    for (int i = 0; i < answers; ++i)
        model.learn(sampleFlow(random), random() % 2 == 0, AutopilotModel::learningRate,
                    AutopilotModel::regularization);
    return model;
}

// A flow with every key family: team, domain, brand, country, three concepts, network and mode.
FlowFeatures richFlow() {
    FlowFeatures f;
    f.appKey = "ABCDE12345:org.example.Browser";
    f.teamID = "ABCDE12345";
    f.isSigned = true;
    f.host = "metrics.tracking.ads.example.com";
    f.category = Category::telemetry;
    f.brand = "Datadog";
    f.country = "US";
    f.port = 443;
    f.hour = 14;
    f.network = NetworkContext::makeID("Office", std::nullopt, WiFiSecurityLevel::strong);
    f.mode = SecurityLevel::coffeeShop;
    return f;
}

void featureKeysAndScore(benchmark::State& state) {
    // The same seed and number of answers as in predict and learnStep, so all three start from the
    // same model and their times can be compared.
    std::mt19937 random(3);
    const AutopilotModel model = trainedModel(random, 3000);
    const FlowFeatures flow = richFlow();
    for (auto _ : state) benchmark::DoNotOptimize(model.score(flow));
    // Set once after the loop, outside the timing, so that the report shows the model's size and
    // the flow's number of keys beside the time.
    state.counters["weights"] = static_cast<double>(model.weights.size());
    state.counters["keys"] = static_cast<double>(flow.keys().size());
}
BENCHMARK(featureKeysAndScore);

void predict(benchmark::State& state) {
    std::mt19937 random(3);
    const AutopilotModel model = trainedModel(random, 3000);
    const FlowFeatures flow = richFlow();
    for (auto _ : state) benchmark::DoNotOptimize(model.predict(flow));
}
BENCHMARK(predict);

void learnStep(benchmark::State& state) {
    std::mt19937 random(3);
    AutopilotModel model = trainedModel(random, 3000);
    std::vector<FlowFeatures> flows;
    // Made before the loop so that generating flows is not timed.
    for (int i = 0; i < 1024; ++i) flows.push_back(sampleFlow(random));
    std::size_t next = 0;
    for (auto _ : state) {
        ++next;
        // The model is not reset, so each step works on weights that earlier steps changed. With
        // 1,024 flows, an even number, a flow gets the same answer on every pass: steps 1 and
        // 1,025 both teach flow 1 with false.
        model.learn(flows[next % flows.size()], next % 2 == 0, AutopilotModel::learningRate,
                    AutopilotModel::regularization);
    }
}
BENCHMARK(learnStep);

// Saving and loading a model at the size pruning keeps it to.
void modelOfFortyThousandWeights(benchmark::State& state, bool decode) {
    // The loop tests the map's size and not i, so it stops at pruneTo whatever a fresh model
    // already holds. The number in each site name keeps the keys distinct.
    AutopilotModel model = AutopilotModel::fresh();
    for (int i = 0; model.weights.size() < AutopilotModel::pruneTo; ++i)
        model.weights.emplace("app+domain:TEAM:org.example.app|site" + std::to_string(i) + ".example.com", 0.01 * i);
    // Serves as the input for decoding and as the byte count for both directions, so their
    // throughputs relate to the same JSON.
    const auto bytes = JSON::encode(model);
    for (auto _ : state) {
        if (decode)
            benchmark::DoNotOptimize(AutopilotModel::restore(bytes));
        else
            benchmark::DoNotOptimize(JSON::encode(model));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK_CAPTURE(modelOfFortyThousandWeights, encode, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(modelOfFortyThousandWeights, decode, true)->Unit(benchmark::kMillisecond);

std::vector<DecisionRecord> sampleDecisions(std::mt19937& random, int count) {
    std::vector<DecisionRecord> records;
    const Date now = Date::now();
    for (int i = 0; i < count; ++i) {
        // Ages are whole days from 0 to 399, counted back from one shared now: a draw of 399 gives
        // 34,473,600 seconds ago.
        records.push_back(DecisionRecord::make(sampleFlow(random), "App", random() % 3 == 0,
                                               DecisionRecord::Source::prompt,
                                               now.addingSeconds(-86'400.0 * (random() % 400)), 1, UUID::random()));
    }
    return records;
}

void conceptHabitsOf5000Decisions(benchmark::State& state) {
    std::mt19937 random(5);
    const auto records = sampleDecisions(random, 5000);
    for (auto _ : state) benchmark::DoNotOptimize(ConceptHabits::build(records, Date::now()));
}
BENCHMARK(conceptHabitsOf5000Decisions)->Unit(benchmark::kMicrosecond);

// One prompt's recall as the memory runs it: embed the probe record, find the 8 nearest of
// 10,000 stored decisions, read their payloads and decide.
void recallOver10000StoredDecisions(benchmark::State& state) {
    // Declared first and so destroyed last, after the database and the store that use the file in
    // it.
    testing::TemporaryFolder folder;
    auto opened = TolvaDatabase::open(folder / "tolva.sqlite");
    if (!opened) throw std::runtime_error(opened.error().message);
    const auto database = *opened;
    const HashingEmbedder embedder(HashingEmbedder::memoryDimension);
    const VectorStore store{database, VectorStore::Collection::decisions, embedder.dimension()};

    std::mt19937 random(9);
    const auto records = sampleDecisions(random, 10'000);
    // SQLite refuses to change the synchronous mode inside a transaction, hence the write without
    // one.
    const auto setSynchronous = [&](const char* statement) {
        if (!database->pool().writeWithoutTransaction([&](Connection& c) { return c.execute(statement); }))
            throw std::runtime_error("cannot change the synchronous mode");
    };
    // Filling 10,000 rows would otherwise wait for the disk again and again; losing this temporary
    // data in a crash costs nothing.
    setSynchronous("PRAGMA synchronous = OFF");
    for (const auto& record : records) {
        const std::string text = record.text();
        if (!store.upsert(record.id.uuidString(), text, JSON::encode(record), *embedder.embed(text), record.date))
            throw std::runtime_error("cannot fill the decisions");
    }
    setSynchronous("PRAGMA synchronous = FULL");

    const AutopilotModel model = trainedModel(random, 3000);
    // A view of the first 5,000 records in the order they were made, which is not by date. It
    // copies nothing, so records must stay unchanged while it is used.
    const std::span<const DecisionRecord> newest(records.data(), 5000);
    const auto habits = ConceptHabits::build(newest, Date::now());
    const FlowFeatures flow = richFlow();
    for (auto _ : state) {
        const Date now = Date::now();
        // The probe is only embedded and never stored, so every iteration searches the same 10,000
        // decisions.
        const DecisionRecord probe =
            DecisionRecord::make(flow, "Browser", false, DecisionRecord::Source::prompt, now, 1, UUID::random());
        const auto hits = store.search(*embedder.embed(probe.text()), 8);
        if (!hits) state.SkipWithError("search failed");
        std::vector<HabitNeighbour> neighbours;
        for (const auto& hit : *hits) {
            // A payload that does not decode is left out, so recall may get fewer than 8
            // neighbours.
            if (auto record = JSON::decode<DecisionRecord>(hit.payload))
                neighbours.push_back({std::move(*record), hit.similarity});
        }
        benchmark::DoNotOptimize(AutopilotBrain::recall(flow, model, neighbours, habits, now));
    }
}
BENCHMARK(recallOver10000StoredDecisions)->Unit(benchmark::kMillisecond);

// Recall alone, once the memory has found the 8 neighbours.
void recallOfEightNeighbours(benchmark::State& state) {
    std::mt19937 random(9);
    const AutopilotModel model = trainedModel(random, 3000);
    const FlowFeatures flow = richFlow();
    std::vector<HabitNeighbour> neighbours;
    // The size is read before the push, so the similarities rise from 0.70 for the first neighbour
    // to 0.91 for the eighth. The records are a temporary that lives until the loop ends, so they
    // can be moved from.
    for (auto& record : sampleDecisions(random, 8))
        neighbours.push_back({std::move(record), 0.7F + 0.03F * float(neighbours.size())});
    const auto habits = ConceptHabits::build(sampleDecisions(random, 5000), Date::now());
    for (auto _ : state) benchmark::DoNotOptimize(AutopilotBrain::recall(flow, model, neighbours, habits, Date::now()));
}
BENCHMARK(recallOfEightNeighbours);

}  // namespace
