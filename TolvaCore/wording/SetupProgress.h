#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolva {

// How far the guided first-run setup has come, and how its progress card words it.
struct SetupProgress {
    std::int64_t done = 0;   // finished steps
    std::int64_t total = 0;  // all steps

    // One flag per step, true when the step is finished.
    static SetupProgress fromSteps(const std::vector<bool>& steps);

    // An empty guide is complete.
    bool isComplete() const { return done >= total; }
    // 1 when there are no steps.
    double fraction() const { return total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total); }
    // "1 of 3 steps done", or "All set".
    std::string title() const;
    // What is left, in a sentence that names the assistant.
    std::string detail() const;

    friend bool operator==(const SetupProgress&, const SetupProgress&) = default;
};

}  // namespace tolva
