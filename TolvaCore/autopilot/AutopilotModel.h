#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "autopilot/AutopilotDecision.h"
#include "json/JSON.h"

namespace tolva {

class FeatureKeys;
struct FlowFeatures;

// The autopilot's small logistic model: one weight per feature key, scored into the probability
// that the user would block a flow, and learned online from the user's answers, each learned
// weight pulled gently back towards its built-in prior.
struct AutopilotModel {
    // Hashes a feature key eight bytes at a time. Scoring a flow hashes a few dozen keys of some
    // forty bytes, and the general string hash spent more on them than all the rest of a score.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept;
    };
    using Weights = std::unordered_map<std::string, double, KeyHash, std::equal_to<>>;

    // The application's learning step: rate and regularisation strength.
    static constexpr double learningRate = 0.35;
    static constexpr double regularization = 0.01;
    // The weight map is cut back to its strongest entries when it grows past this.
    static constexpr std::size_t pruneAbove = 50'000;
    static constexpr std::size_t pruneTo = 40'000;
    static constexpr std::size_t maxReasons = 5;

    Weights weights;  // a key without an entry has no weight
    std::int64_t learnedExamples = 0;
    double denyThreshold = 0.85;   // a deny probability at or above it denies
    double allowThreshold = 0.15;  // at or below it allows

    // The prior weights, no examples learned, the usual thresholds.
    static AutopilotModel fresh();
    // The built-in prior of every key that has one; other keys have the prior 0.
    static const Weights& priorWeights();

    // The model stored as `bytes`, or a fresh one with the reason when they do not decode as a
    // whole: a stored model is never taken in part.
    struct Restored;
    static Restored restore(std::span<const std::uint8_t> bytes);

    // The probability that the user would block the flow.
    double score(const FlowFeatures& features) const;
    // Allow, deny or ask, with the five strongest weighed keys.
    AutopilotDecision predict(const FlowFeatures& features) const;
    // One step of L2-regularised logistic regression towards the prior; `deny` is the label.
    void learn(const FlowFeatures& features, bool deny, double rate, double lambda);

    friend bool operator==(const AutopilotModel&, const AutopilotModel&) = default;

private:
    double weightedSum(const FeatureKeys& keys) const;
    void prune();
};

struct AutopilotModel::Restored {
    AutopilotModel model;
    std::optional<std::string> failure;  // why the stored bytes were not used
};

TOLVA_JSON_DECLARE_CODING(AutopilotModel);

}  // namespace tolva
