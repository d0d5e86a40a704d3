/*
 * Picks the registered face nearest to a weight and hashes a font option over the same fields that
 * equality compares.
 */
#include "typography/FontOption.h"

#include <cstdlib>

#include "foundation/Hashing.h"

namespace tolva {

std::optional<std::string> FontOption::face(int nearestWeight) const {
    const std::string* best = nullptr;
    long bestDistance = 0;
    // The map visits weights in ascending order, so an equally near later key is the heavier.
    for (const auto& [weight, faceName] : faces) {
        const long distance = std::labs(static_cast<long>(weight) - nearestWeight);
        // At 550, Rajdhani's 500 and 600 are both 50 away; `<=` lets 600 replace 500, where `<`
        // would keep the lighter face.
        if (!best || distance <= bestDistance) {
            best = &faceName;
            bestDistance = distance;
        }
    }
    return best ? std::optional<std::string>(*best) : std::nullopt;
}

}  // namespace tolva

std::size_t std::hash<tolva::FontOption>::operator()(const tolva::FontOption& option) const noexcept {
    std::size_t seed = std::hash<std::string>{}(option.id);
    tolva::hashCombine(seed, option.name);
    // Sets and maps iterate in key order, so equal options feed the hash the same sequence.
    for (const auto script : option.scripts) tolva::hashCombine(seed, script);
    for (const auto role : option.roles) tolva::hashCombine(seed, role);
    for (const auto& [weight, face] : option.faces) {
        tolva::hashCombine(seed, weight);
        tolva::hashCombine(seed, face);
    }
    return seed;
}
