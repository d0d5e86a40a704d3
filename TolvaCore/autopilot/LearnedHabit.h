#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "autopilot/HostConcept.h"

namespace tolva {

// The habit behind an answer that remembered decisions gave instead of the model: the user
// decided strongly similar connections alike, or blocks a whole kind of traffic.
class LearnedHabit {
public:
    struct Similar {
        bool blocked = false;               // the habit blocks
        std::int64_t count = 0;             // similar past decisions that agree
        std::vector<std::string> examples;  // up to three of their hosts, most similar first
        friend bool operator==(const Similar&, const Similar&) = default;
    };
    struct ByConcept {
        HostConcept hostConcept = HostConcept::telemetry;
        std::int64_t count = 0;             // past blocks with that concept
        std::vector<std::string> examples;  // up to three hosts of the newest such blocks
        friend bool operator==(const ByConcept&, const ByConcept&) = default;
    };
    using Case = std::variant<Similar, ByConcept>;
    enum class Kind { similar, byConcept };

    explicit LearnedHabit(Case value) : case_(std::move(value)) {}

    static LearnedHabit similar(bool blocked, std::int64_t count, std::vector<std::string> examples) {
        return LearnedHabit(Similar{blocked, count, std::move(examples)});
    }
    static LearnedHabit byConcept(HostConcept hostConcept, std::int64_t count, std::vector<std::string> examples) {
        return LearnedHabit(ByConcept{hostConcept, count, std::move(examples)});
    }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }

    friend bool operator==(const LearnedHabit&, const LearnedHabit&) = default;

private:
    Case case_;
};

}  // namespace tolva
