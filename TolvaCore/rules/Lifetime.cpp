/*
 * Reads the process id out of a lifetime, gives the lifetime its JSON form with one entry per
 * variant alternative, and hashes it from its kind and that id.
 */
#include "rules/Lifetime.h"

#include "foundation/Hashing.h"
#include "json/FieldCoding.h"

namespace tolva {

std::optional<std::int32_t> Lifetime::pid() const {
    if (const auto* quits = std::get_if<UntilAppQuits>(&case_)) return quits->pid;
    return std::nullopt;
}

namespace {

constexpr auto lifetimeCases =
    JSON::cases<Lifetime>(JSON::caseOf<Lifetime::Once>(),
                          JSON::caseOf<Lifetime::UntilAppQuits>(JSON::field("pid", &Lifetime::UntilAppQuits::pid)),
                          JSON::caseOf<Lifetime::UntilRestart>(), JSON::caseOf<Lifetime::Forever>());

}  // namespace

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::Lifetime, lifetimeCases);

std::size_t std::hash<tolva::Lifetime>::operator()(const tolva::Lifetime& lifetime) const noexcept {
    std::size_t seed = static_cast<std::size_t>(lifetime.kind());
    // Kinds without a process id mix in 0; the kind that starts the seed is what sets them apart.
    tolva::hashCombine(seed, lifetime.pid().value_or(0));
    return seed;
}
