#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/JSON.h"

namespace tolva::Ollama {

// One line of the server's model download stream.
struct PullEvent {
    // What the server is doing ("pulling manifest", "success"); empty when the line says nothing.
    std::string status;
    // Bytes of the layer being fetched, and how many of them have arrived.
    std::optional<std::int64_t> total;
    std::optional<std::int64_t> completed;
    // The server's reason when the download failed.
    std::optional<std::string> error;

    // The share of the layer that has arrived, at most 1; nothing without a positive total or
    // without a count of what arrived.
    std::optional<double> fraction() const;

    // The event of one line: a JSON object whose keys of another type than expected are ignored;
    // nothing when the line is no JSON object.
    static std::optional<PullEvent> parse(std::string_view line);

    friend bool operator==(const PullEvent&, const PullEvent&) = default;
};

}  // namespace tolva::Ollama

TOLVA_JSON_DECLARE_CODING(tolva::Ollama::PullEvent);
