/*
 * Maps a JSON line of the download stream onto an event through a field table, and works out how
 * much of a layer has arrived.
 */
#include "modelserver/PullEvent.h"

#include <algorithm>

#include "json/FieldCoding.h"
#include "json/Fields.h"

namespace tolva::Ollama {
namespace {

// The server adds keys as it likes; a value of another type reads as missing.
constexpr auto pullEventFields =
    JSON::fields<PullEvent>(JSON::field("status", &PullEvent::status).orDefaultWhenUnreadable(),
                            JSON::field("total", &PullEvent::total).orDefaultWhenUnreadable(),
                            JSON::field("completed", &PullEvent::completed).orDefaultWhenUnreadable(),
                            JSON::field("error", &PullEvent::error).orDefaultWhenUnreadable());

}  // namespace

std::optional<double> PullEvent::fraction() const {
    // The test for a positive total also prevents a division by zero. A total of 200 with 50
    // completed gives 0.25, and 250 completed is capped at 1.
    if (!total || *total <= 0 || !completed) return std::nullopt;
    return std::min(1.0, static_cast<double>(*completed) / static_cast<double>(*total));
}

std::optional<PullEvent> PullEvent::parse(std::string_view line) {
    return JSON::decode<PullEvent>(JSON::bytesOf(line));
}

}  // namespace tolva::Ollama

TOLVA_JSON_DEFINE_CODING(tolva::Ollama::PullEvent, tolva::Ollama::pullEventFields);
