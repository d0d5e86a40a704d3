/*
 * Answers the requests it overrides with nothing remembered. Each completion runs inside the call
 * itself, on the caller's thread, so a caller must be ready for it before the call returns.
 */
#pragma once

#include "assistant/HabitMemory.h"

namespace sentora {

// The assistant's memory before it is built: it remembers nothing.
class IdleHabitMemory final : public HabitMemory {
public:
    // HabitMemory
    void open(bool, std::function<void()> done) override { done(); }
    void allPreferences(std::function<void(std::vector<tolva::Preference>)> done) override { done({}); }
    void indexHost(std::string, std::optional<std::string>, std::string) override {}
    void rememberPreference(tolva::Preference) override {}
    void forgetPreference(tolva::UUID) override {}
    void similarDecisions(const tolva::FlowFeatures&, std::string, std::size_t,
                          std::function<void(std::vector<tolva::HabitNeighbour>)> done) override {
        done({});
    }
    void remember(tolva::DecisionRecord, std::function<void()> done) override { done(); }
    void forgetAll(std::function<void()> done) override { done(); }
    // The empty braces make a default Stats: no habits and a record count of 0.
    void stats(std::function<void(Stats)> done) override { done({}); }
};

}  // namespace sentora
