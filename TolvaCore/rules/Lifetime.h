#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "foundation/RawValue.h"
#include "json/JSON.h"

namespace tolva {

// How long a rule lives.
class Lifetime {
public:
    // This connection only.
    struct Once {
        friend bool operator==(const Once&, const Once&) = default;
    };
    // While the process with this id runs.
    struct UntilAppQuits {
        std::int32_t pid = 0;
        friend bool operator==(const UntilAppQuits&, const UntilAppQuits&) = default;
    };
    struct UntilRestart {
        friend bool operator==(const UntilRestart&, const UntilRestart&) = default;
    };
    struct Forever {
        friend bool operator==(const Forever&, const Forever&) = default;
    };
    using Case = std::variant<Once, UntilAppQuits, UntilRestart, Forever>;
    enum class Kind { once, untilAppQuits, untilRestart, forever };

    explicit Lifetime(Case value) : case_(value) {}

    static Lifetime once() { return Lifetime(Once{}); }
    static Lifetime untilAppQuits(std::int32_t pid) { return Lifetime(UntilAppQuits{pid}); }
    static Lifetime untilRestart() { return Lifetime(UntilRestart{}); }
    static Lifetime forever() { return Lifetime(Forever{}); }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }
    // The process id of an `untilAppQuits` lifetime.
    std::optional<std::int32_t> pid() const;

    friend bool operator==(const Lifetime&, const Lifetime&) = default;

private:
    Case case_;
};

// The case names, as the JSON form and the database's `lifetimeKind` column write them.
template <>
inline constexpr auto enumCases<Lifetime::Kind> = std::to_array<EnumCase<Lifetime::Kind>>({
    {Lifetime::Kind::once, "once"},
    {Lifetime::Kind::untilAppQuits, "untilAppQuits"},
    {Lifetime::Kind::untilRestart, "untilRestart"},
    {Lifetime::Kind::forever, "forever"},
});

TOLVA_JSON_DECLARE_CODING(Lifetime);

}  // namespace tolva

template <>
struct std::hash<tolva::Lifetime> {
    std::size_t operator()(const tolva::Lifetime& lifetime) const noexcept;
};
