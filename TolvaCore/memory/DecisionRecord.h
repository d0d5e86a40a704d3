#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/HostConcept.h"
#include "foundation/Date.h"
#include "foundation/RawValue.h"
#include "foundation/UUID.h"
#include "hosts/Category.h"
#include "json/JSON.h"

namespace tolva {

struct FlowFeatures;

// One remembered allow-or-block decision about one flow: the unit of the decision memory.
struct DecisionRecord {
    // Where the decision came from.
    enum class Source { prompt, suggestion, order, rule, undo };

    UUID id;
    Date date;
    std::string appKey;
    std::string appName;
    std::optional<std::string> host;    // lower case, no trailing dots; absent without a host name
    std::optional<std::string> domain;  // absent without a host and for address literals
    std::optional<std::string> brand;
    Category category = Category::unknown;
    std::vector<HostConcept> concepts;  // in raw-name order, no repeats
    std::optional<std::string> country;
    std::uint16_t port = 0;
    std::int64_t hour = 0;
    bool isSigned = false;
    bool blocked = false;
    Source source = Source::prompt;
    double weight = 1;                   // 1 an ordinary decision, 3 an undo
    std::optional<std::string> network;  // id of the network context, when it has one

    // The decision `blocked` about the flow `features`, as the memory keeps it.
    static DecisionRecord make(const FlowFeatures& features, std::string appName, bool blocked, Source source,
                               Date date, double weight, UUID id);

    // The record in words, for its text embedding. The date, the decision, its source, weight and
    // network are left out, so an allow and a block of one flow read the same.
    std::string text() const;

    friend bool operator==(const DecisionRecord&, const DecisionRecord&) = default;
};

template <>
inline constexpr auto enumCases<DecisionRecord::Source> = std::to_array<EnumCase<DecisionRecord::Source>>({
    {DecisionRecord::Source::prompt, "prompt"},
    {DecisionRecord::Source::suggestion, "suggestion"},
    {DecisionRecord::Source::order, "order"},
    {DecisionRecord::Source::rule, "rule"},
    {DecisionRecord::Source::undo, "undo"},
});

TOLVA_JSON_DECLARE_CODING(DecisionRecord);

// A remembered record and how similar its text embedding is to a new flow's (1 the same).
struct HabitNeighbour {
    DecisionRecord record;
    float similarity = 0;
};

}  // namespace tolva
