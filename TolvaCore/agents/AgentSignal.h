#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "foundation/RawValue.h"
#include "json/JSON.h"

namespace tolva {

// Something an agent's traffic baseline noticed.
class AgentSignal {
public:
    // A destination key the agent had never used, seen after its learning period.
    struct NewDestination {
        std::string key;
        friend bool operator==(const NewDestination&, const NewDestination&) = default;
    };
    // An hour whose upload reached the spike threshold: `bytes` is the hour's total when it did,
    // `usual` the busiest earlier hour.
    struct UploadSpike {
        std::int64_t bytes = 0;
        std::int64_t usual = 0;
        friend bool operator==(const UploadSpike&, const UploadSpike&) = default;
    };
    using Case = std::variant<NewDestination, UploadSpike>;
    enum class Kind { newDestination, uploadSpike };

    explicit AgentSignal(Case value) : case_(std::move(value)) {}

    static AgentSignal newDestination(std::string key) { return AgentSignal(NewDestination{std::move(key)}); }
    static AgentSignal uploadSpike(std::int64_t bytes, std::int64_t usual) {
        return AgentSignal(UploadSpike{bytes, usual});
    }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }

    friend bool operator==(const AgentSignal&, const AgentSignal&) = default;

private:
    Case case_;
};

template <>
inline constexpr auto enumCases<AgentSignal::Kind> = std::to_array<EnumCase<AgentSignal::Kind>>({
    {AgentSignal::Kind::newDestination, "newDestination"},
    {AgentSignal::Kind::uploadSpike, "uploadSpike"},
});

TOLVA_JSON_DECLARE_CODING(AgentSignal);

}  // namespace tolva
