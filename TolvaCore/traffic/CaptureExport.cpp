/*
 * Condenses one app's flow events into a JSON document with one connection per destination.
 * `build` filters the events by app, sorts them by time and folds them into accumulators keyed by
 * host name or address; `connection` then turns each accumulator into an exported record with
 * place, category and byte total. The field tables at the end define how the records are written
 * as JSON. Accumulators and keys refer to the caller's events without copying them, so those must
 * stay unchanged during the call.
 */
#include "traffic/CaptureExport.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "flow/FlowEvent.h"
#include "foundation/Unicode.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "json/FieldCoding.h"

namespace tolva {
namespace {

// What is kept per destination while the events are folded.
struct Accumulator {
    // Points into the span given to `build`.
    const FlowEvent* first;                               // the destination's earliest event
    std::unordered_map<UUID, std::uint64_t> bytesByFlow;  // events carry running totals: the largest counts
};

// Returns a reference to a string inside the event, not a temporary, because `build` keeps views
// of it as map keys.
const std::string& destinationKey(const FlowEvent& event) {
    if (event.remoteHost) return *event.remoteHost;
    if (event.resolvedHost) return *event.resolvedHost;
    return event.remoteIP;
}

// Address, port, protocol and verdict come from the first event alone, even if later events of the
// destination differ. Without a known place, the coordinates and city keep their defaults.
CaptureExport::Connection connection(const Accumulator& acc, Date start, const GeoResolver& geo,
                                     const Categorizer& categorizer) {
    const FlowEvent& e = *acc.first;
    CaptureExport::Connection c{.host = destinationKey(e), .ip = e.remoteIP};
    if (const auto place = geo.resolve(e.remoteIP)) {
        c.lat = place->coord.lat;
        c.lon = place->coord.lon;
        c.city = place->city.value_or("");
    }
    const auto& host = e.host();
    c.category = std::string(rawValue(categorizer.category(host ? std::optional<std::string_view>(*host) : std::nullopt,
                                                           e.remoteIP, e.proto, e.remotePort)));
    c.proto = unicode::uppercased(rawValue(e.proto));
    c.port = e.remotePort;
    for (const auto& [flow, bytes] : acc.bytesByFlow) c.bytes += bytes;
    // Seconds since the app's first event, to one decimal: 12.34 becomes 123.4, rounds to 123 and
    // gives 12.3.
    c.firstSeen = std::round(e.timestamp.secondsSince(start) * 10) / 10;
    c.note = e.verdict == Action::deny ? "blocked" : "";
    return c;
}

}  // namespace

CaptureExport CaptureExport::build(std::span<const FlowEvent> events, std::string_view appKey, std::string_view label,
                                   const GeoResolver& geo, double originLat, double originLon,
                                   const Categorizer& categorizer) {
    std::vector<const FlowEvent*> kept;
    AppIdentity::KeyBuffer buffer;
    for (const auto& event : events) {
        if (event.app.appKey(buffer) == appKey) kept.push_back(&event);
    }
    // Must precede the folding, which takes the first event it meets as the earliest. Being
    // stable, it keeps events with equal times in their input order.
    std::ranges::stable_sort(kept, {}, [](const FlowEvent* event) { return event->timestamp; });

    std::vector<Accumulator> destinations;
    std::unordered_map<std::string_view, std::size_t> indexByKey;
    for (const FlowEvent* event : kept) {
        // Offers the next free position as the index: a new key takes it and gets an accumulator
        // there, a known key keeps its old one. Destinations therefore come out in order of first
        // appearance.
        const auto [it, isNew] = indexByKey.try_emplace(destinationKey(*event), destinations.size());
        if (isNew) destinations.push_back({event, {}});
        auto& total = destinations[it->second].bytesByFlow[event->id];
        // A flow reporting 100, 250 and 400 bytes counts 400, not 750; a new flow starts from
        // zero.
        total = std::max(total, event->bytesIn + event->bytesOut);
    }

    CaptureExport document{.origin = {originLat, originLon, std::string(label)}};
    document.connections.reserve(destinations.size());
    // With no events kept the default date goes unused, as there are no destinations either.
    const Date start = kept.empty() ? Date{} : kept.front()->timestamp;
    for (const auto& acc : destinations) document.connections.push_back(connection(acc, start, geo, categorizer));
    return document;
}

namespace {

using Origin = CaptureExport::Origin;
using Connection = CaptureExport::Connection;

// The quoted names are the document's keys; renaming a member leaves them as they are, while
// editing a string changes the exported format.
constexpr auto originFields = JSON::fields<Origin>(JSON::field("lat", &Origin::lat), JSON::field("lon", &Origin::lon),
                                                   JSON::field("label", &Origin::label));
constexpr auto connectionFields = JSON::fields<Connection>(
    JSON::field("host", &Connection::host), JSON::field("ip", &Connection::ip), JSON::field("lat", &Connection::lat),
    JSON::field("lon", &Connection::lon), JSON::field("city", &Connection::city),
    JSON::field("category", &Connection::category), JSON::field("proto", &Connection::proto),
    JSON::field("port", &Connection::port), JSON::field("bytes", &Connection::bytes),
    JSON::field("firstSeen", &Connection::firstSeen), JSON::field("note", &Connection::note));
constexpr auto exportFields = JSON::fields<CaptureExport>(JSON::field("origin", &CaptureExport::origin),
                                                          JSON::field("connections", &CaptureExport::connections));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::CaptureExport::Origin, originFields);
TOLVA_JSON_DEFINE_CODING(tolva::CaptureExport::Connection, connectionFields);
TOLVA_JSON_DEFINE_CODING(tolva::CaptureExport, exportFields);
