/*
 * Turns the feature keys of a flow into a deny probability, a choice and its reasons, and adjusts
 * the weights behind them. Scoring and learning both take their keys from `FlowFeatures::keyList`
 * and look them up in one weight map, so the text of a key is what links an answer to later
 * predictions. A model starts from the priors or from stored bytes; `learn` changes the map and
 * may end by pruning it, while scoring only reads it.
 */
#include "autopilot/AutopilotModel.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <ranges>
#include <vector>

#include "Log.h"
#include "autopilot/FlowFeatures.h"
#include "json/FieldCoding.h"

namespace tolva {
namespace {

// Maps 0 to 0.5. At the extremes it stays within 0 and 1: a very negative sum makes the
// exponential infinite and the result 0.
double logistic(double sum) { return 1.0 / (1.0 + std::exp(-sum)); }

std::uint64_t mixed(std::uint64_t hash, std::uint64_t word) {
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ULL;
    return (std::rotl(hash, 5) ^ word) * multiplier;
}

}  // namespace

std::size_t AutopilotModel::KeyHash::operator()(std::string_view key) const noexcept {
    // Starting from the length separates keys that the zero padding of the last word would
    // otherwise make alike.
    std::uint64_t hash = key.size();
    std::size_t at = 0;
    for (; at + 8 <= key.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + at, 8);
        hash = mixed(hash, word);
    }
    if (at < key.size()) {
        std::uint64_t word = 0;
        std::memcpy(&word, key.data() + at, key.size() - at);
        hash = mixed(hash, word);
    }
    // Multiplication carries differences only towards the higher bits, so these are folded down
    // into the lower ones.
    return static_cast<std::size_t>(hash ^ (hash >> 29));
}

const AutopilotModel::Weights& AutopilotModel::priorWeights() {
    // Built once, on first use. `fresh` copies it and `learn` anchors to it, so changing a number
    // here also moves the point that already stored models are pulled towards.
    static const Weights priors = {
        {"bias", -0.6},
        {"cat:telemetry", 2.2},
        {"cat:unknown", 0.6},
        {"cat:auth", -1.4},
        {"cat:app", -1.1},
        {"cat:content", -1.2},
        {"cat:calls", -0.9},
        {std::string(FlowFeatures::platformBinaryKey), -2.8},
        {"unsigned", 2.0},
        {"invalid-signature", 4.5},
        {"ip-only", 0.6},
        {"unknown-company", 0.5},
        {"new-for-app", 0.7},
        {"familiar", -1.2},
        {"plaintext-port", 1.3},
        {"night", 0.3},
        {"brand:Apple", -1.0},
        {"brand:Microsoft", -0.6},
        {"brand:Google", -0.3},
        {"brand:Anthropic", -2.5},
        {"brand:GitHub", -0.8},
        {"brand:Cloudflare", -0.3},
        {"brand:Akamai", -0.4},
        {"brand:Datadog", 0.8},
        {"brand:Sentry", 0.8},
        {"dir:inbound", 0.8},
        {"port:443", -0.4},
        {"port:53", -0.8},
        {"port:853", -0.8},
        {"concept:telemetry", 0.8},
        {"concept:ads", 1.2},
        {"concept:tracking", 1.0},
        {"concept:crashReports", 0.4},
        {"open-network", 0.3},
        {"concept:signIn", -1.5},
        {"concept:updates", -1.2},
        {"concept:licensing", -1.5},
        {"concept:push", -0.8},
    };
    return priors;
}

AutopilotModel AutopilotModel::fresh() {
    AutopilotModel model;
    model.weights = priorWeights();
    return model;
}

AutopilotModel::Restored AutopilotModel::restore(std::span<const std::uint8_t> bytes) {
    auto decoded = JSON::decodeOrError<AutopilotModel>(bytes);
    if (decoded) return {std::move(*decoded), std::nullopt};
    platform::logger("autopilot")
        ->warn("stored model unreadable, starting from the prior: {}", decoded.error().message);
    // The message is moved out only here, after the warning has been logged from it.
    return {fresh(), std::move(decoded.error().message)};
}

double AutopilotModel::weightedSum(const FeatureKeys& keys) const {
    double sum = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A key without an entry adds nothing. Adding in key order gives the same floating-point
        // sum that `predict` accumulates for itself.
        if (const auto entry = weights.find(keys[i]); entry != weights.end()) sum += entry->second;
    }
    return sum;
}

double AutopilotModel::score(const FlowFeatures& features) const { return logistic(weightedSum(features.keyList())); }

AutopilotDecision AutopilotModel::predict(const FlowFeatures& features) const {
    const FeatureKeys keys = features.keyList();
    // One look-up per key serves both the sum, in key order, and the reasons. Weights too small to
    // explain anything, and the bias, are no reasons.
    constexpr double negligible = 0.05;
    double sum = 0;
    std::vector<AutopilotDecision::Reason> reasons;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto entry = weights.find(keys[i]);
        if (entry == weights.end()) continue;
        sum += entry->second;
        if (entry->first != "bias" && std::fabs(entry->second) > negligible)
            reasons.push_back({entry->first, entry->second});
    }
    const double p = logistic(sum);
    // Sorts by magnitude, so -2.8 comes before 2.2; being stable, it leaves equal magnitudes in
    // key order.
    std::ranges::stable_sort(reasons, std::ranges::greater(), [](const auto& r) { return std::fabs(r.weight); });
    if (reasons.size() > maxReasons) reasons.resize(maxReasons);

    // Deny is tested first, so overlapping thresholds deny; a probability that is not a number asks.
    AutopilotDecision::Choice choice = AutopilotDecision::Choice::ask;
    // With the default thresholds, a sum of about 1.73 or more denies and about -1.73 or less
    // allows. From the priors, `bias` and `cat:telemetry` alone sum to 1.6, a probability of about
    // 0.83, which asks; adding `unsigned` makes 3.6, about 0.97, which denies.
    if (p >= denyThreshold)
        choice = AutopilotDecision::Choice::deny;
    else if (p <= allowThreshold)
        choice = AutopilotDecision::Choice::allow;
    return {choice, p, std::move(reasons), std::nullopt};
}

void AutopilotModel::learn(const FlowFeatures& features, bool deny, double rate, double lambda) {
    const FeatureKeys keys = features.keyList();
    // Taken once, before any weight moves, so each key gets the same correction. A probability of
    // 0.6 answered with deny gives -0.4; at rate 0.35 a weight still at its prior then rises by
    // 0.14.
    const double error = logistic(weightedSum(keys)) - (deny ? 1.0 : 0.0);
    const Weights& priors = priorWeights();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string_view key = keys[i];
        const auto prior = priors.find(key);
        const double anchor = prior == priors.end() ? 0.0 : prior->second;
        auto entry = weights.find(key);
        // A missing key enters at its prior, or at 0, so regularisation has no pull on its first
        // step.
        if (entry == weights.end()) entry = weights.emplace(std::string(key), anchor).first;
        double& w = entry->second;
        w -= rate * ((w - anchor) * lambda + error);
    }
    learnedExamples += 1;
    if (weights.size() > pruneAbove) prune();
}

void AutopilotModel::prune() {
    std::vector<Weights::iterator> entries;
    entries.reserve(weights.size());
    for (auto entry = weights.begin(); entry != weights.end(); ++entry) entries.push_back(entry);
    const auto strongerFirst = [](Weights::iterator a, Weights::iterator b) {
        return std::fabs(a->second) > std::fabs(b->second);
    };
    // A split is enough, without a full sort: the strongest entries land in front, in no set
    // order. The split position must lie within the list, which holds because `learn` prunes only
    // above `pruneAbove`, itself larger than `pruneTo`.
    std::ranges::nth_element(entries, entries.begin() + static_cast<std::ptrdiff_t>(pruneTo), strongerFirst);
    Weights kept;
    kept.reserve(pruneTo);
    // Moves the map nodes across instead of copying the key strings; extracting one leaves the
    // iterators to the others valid.
    for (const auto entry : entries | std::views::take(pruneTo)) kept.insert(weights.extract(entry));
    weights = std::move(kept);
}

}  // namespace tolva

namespace {
// The thresholds are coded along with the weights, so they belong to the stored model.
constexpr auto autopilotModelFields = tolva::JSON::fields<tolva::AutopilotModel>(
    tolva::JSON::field("weights", &tolva::AutopilotModel::weights),
    tolva::JSON::field("learnedExamples", &tolva::AutopilotModel::learnedExamples),
    tolva::JSON::field("denyThreshold", &tolva::AutopilotModel::denyThreshold),
    tolva::JSON::field("allowThreshold", &tolva::AutopilotModel::allowThreshold));
}  // namespace

TOLVA_JSON_DEFINE_CODING(tolva::AutopilotModel, autopilotModelFields);
