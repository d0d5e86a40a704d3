#include "rules/Lifetime.h"

#include "foundation/Hashing.h"
#include "json/JSONCoding.h"

namespace tolva {

std::optional<std::int32_t> Lifetime::pid() const {
    if (const auto* quits = std::get_if<UntilAppQuits>(&case_)) return quits->pid;
    return std::nullopt;
}

JSON::Value JSON::Coding<Lifetime>::encode(const Lifetime& lifetime) {
    switch (lifetime.kind()) {
        case Lifetime::Kind::once: return writeCase("once");
        case Lifetime::Kind::untilAppQuits:
            return writeCase("untilAppQuits", ObjectWriter().set("pid", *lifetime.pid()).take());
        case Lifetime::Kind::untilRestart: return writeCase("untilRestart");
        case Lifetime::Kind::forever: return writeCase("forever");
    }
    return writeCase("forever");
}

std::expected<Lifetime, JSON::Error> JSON::Coding<Lifetime>::decode(const Value& value) {
    return decoding([&] {
        const CaseReader found = readSingleCase(value, {"once", "untilAppQuits", "untilRestart", "forever"});
        if (found.name == "once") return Lifetime::once();
        if (found.name == "untilAppQuits") return Lifetime::untilAppQuits(found.payload.required<std::int32_t>("pid"));
        if (found.name == "untilRestart") return Lifetime::untilRestart();
        return Lifetime::forever();
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::Lifetime);

std::size_t std::hash<tolva::Lifetime>::operator()(const tolva::Lifetime& lifetime) const noexcept {
    std::size_t seed = static_cast<std::size_t>(lifetime.kind());
    tolva::hashCombine(seed, lifetime.pid().value_or(0));
    return seed;
}
