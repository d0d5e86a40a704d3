#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/Autopilot.h"
#include "connections/StoreFixture.h"
#include "memory/DecisionRecord.h"
#include "rules/RuleStoreFixture.h"
#include "support/Fakes.h"

namespace sentora {

// The autopilot over a real rule store and connection store, a memory that answers with the
// neighbours the test sets, on the rule store's manual clock, in UTC.
struct AutopilotFixture {
    RuleStoreFixture rules;
    StoreFixture connections;
    FakeHabitMemory memory{rules.journal};
    std::unique_ptr<Autopilot> autopilot;

    explicit AutopilotFixture(bool on = true, tolva::FakeGeoResolver::Table places = {})
        : connections(std::move(places)) {
        rules.make();
        setOn(on);
        make();
    }
    void make() {
        autopilot = std::make_unique<Autopilot>(Autopilot::Services{rules.store.get(), &connections.store, &memory},
                                                rules.clock, *tolva::Calendar::inTimeZone("UTC"));
    }
    void setOn(bool on) {
        rules.store->editAppSettings([&](AppSettings& settings) { settings.autopilot = on; });
    }
    // Strongly similar past decisions of curl about `host`, all blocked or all allowed.
    void rememberSimilar(bool blocked, const std::string& host = "api.example.com", int count = 2) {
        tolva::FlowFeatures features;
        features.appKey = "system:curl";
        features.host = host;
        features.isSigned = true;
        memory.neighbours.clear();
        for (int i = 0; i < count; ++i) {
            memory.neighbours.push_back(
                {.record = tolva::DecisionRecord::make(features, "curl", blocked, tolva::DecisionRecord::Source::prompt,
                                                       rules.clock.now(), 1, tolva::UUID::random()),
                 .similarity = 0.95F});
        }
    }
    // Decides `event` and gives the verdict, which a memory on the GUI thread gives at once.
    Autopilot::Verdict decide(const tolva::FlowEvent& event) {
        std::optional<Autopilot::Verdict> verdict;
        autopilot->decide(event, [&](Autopilot::Verdict given) { verdict = std::move(given); });
        EXPECT_TRUE(verdict);
        return verdict.value_or(Autopilot::Verdict{});
    }
    std::optional<tolva::AutopilotModel> storedModel() const {
        auto stored = rules.database->strictValue<tolva::AutopilotModel>(Autopilot::modelKey);
        return stored ? *stored : std::nullopt;
    }
};

// A flow of curl, as the filter reports it.
inline tolva::FlowEvent curlFlow(std::optional<std::string> host, std::string ip = "93.184.216.34") {
    return flowEvent({.host = std::move(host), .ip = std::move(ip), .platform = true});
}

}  // namespace sentora
