#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/JSON.h"

namespace tolva {

struct FlowEvent;
class Categorizer;
class GeoResolver;

// One app's recent destinations for experts: where each is on the globe, what it carries, its
// protocol and port, the bytes both ways, when it was first reached and whether it was blocked.
struct CaptureExport {
    // Where the arcs start on the globe.
    struct Origin {
        double lat = 0;
        double lon = 0;
        std::string label;

        friend bool operator==(const Origin&, const Origin&) = default;
    };

    // One destination, as its first event describes it, with the bytes of all its flows.
    struct Connection {
        std::string host;  // the flow's host name, else the resolved one, else the address
        std::string ip;
        double lat = 0;  // 0, 0 when the address has no location
        double lon = 0;
        std::string city;      // empty when unknown
        std::string category;  // raw value of the destination's category
        std::string proto;     // "TCP", "UDP" or "ANY"
        std::uint16_t port = 0;
        std::uint64_t bytes = 0;
        double firstSeen = 0;  // seconds after the app's earliest event, in tenths
        std::string note;      // "blocked" when the first event was denied

        friend bool operator==(const Connection&, const Connection&) = default;
    };

    Origin origin;
    std::vector<Connection> connections;  // in the order the destinations were first reached

    // The destinations of the events whose app key is `appKey` (helpers fold into their app),
    // events taken in time order whatever order they come in; one location and one category
    // per destination.
    static CaptureExport build(std::span<const FlowEvent> events, std::string_view appKey, std::string_view label,
                               const GeoResolver& geo, double originLat, double originLon,
                               const Categorizer& categorizer);

    friend bool operator==(const CaptureExport&, const CaptureExport&) = default;
};

TOLVA_JSON_DECLARE_CODING(CaptureExport::Origin);
TOLVA_JSON_DECLARE_CODING(CaptureExport::Connection);
TOLVA_JSON_DECLARE_CODING(CaptureExport);

}  // namespace tolva
