/*
 * Turns the flow events of one app into a document with one connection per destination, and
 * converts that document to and from JSON. `build` filters the events by app key, sorts them by
 * time, folds them into one accumulator per destination and lets `connection` fill in each entry.
 * The accumulators and the index refer to the caller's events instead of copying them, so the
 * events must stay alive and in place until `build` returns.
 */
#include "geo/CaptureExport.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "flow/FlowEvent.h"
#include "foundation/Unicode.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "json/JSONCoding.h"

namespace tolva {
namespace {

// What is kept per destination while the events are folded.
struct Accumulator {
    const FlowEvent* first;                               // the destination's earliest event
    std::unordered_map<UUID, std::uint64_t> bytesByFlow;  // events carry running totals: the largest counts
};

// Returns a reference into the event, not a copy, because `build` keeps views of these keys in its
// index. Two addresses with the same host name share one destination; an event without either host
// stands under its address.
const std::string& destinationKey(const FlowEvent& event) {
    if (event.remoteHost) return *event.remoteHost;
    if (event.resolvedHost) return *event.resolvedHost;
    return event.remoteIP;
}

// Address, category, protocol, port and note come from the destination's earliest event alone;
// only the byte count draws on the later ones.
CaptureExport::Connection connection(const Accumulator& acc, Date start, const GeoResolver& geo,
                                     const Categorizer& categorizer) {
    const FlowEvent& e = *acc.first;
    CaptureExport::Connection c{.host = destinationKey(e), .ip = e.remoteIP};
    // An address that cannot be placed still gets its connection; its coordinates and city just
    // keep their initial values.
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
    // Adds up the final total of each flow: one flow that reported 100 and then 250 and another
    // that reported 40 give 290.
    for (const auto& [flow, bytes] : acc.bytesByFlow) c.bytes += bytes;
    // Seconds since the first kept event, rounded to tenths: 1.26 becomes 12.6, then 13, then 1.3.
    // It is not negative, as `start` is the earliest time.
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
    // Sorting makes the first event seen for a destination its earliest and puts the destinations
    // in order of first appearance. Being stable, it keeps the given order for events with equal
    // times.
    std::ranges::stable_sort(kept, {}, [](const FlowEvent* event) { return event->timestamp; });

    std::vector<Accumulator> destinations;
    std::unordered_map<std::string_view, std::size_t> indexByKey;
    for (const FlowEvent* event : kept) {
        // A new key gets the index that the push below is about to fill, and a known key keeps its
        // old one: keys a, b, a yield 0, 1, 0. The two lines must stay together, or the indexes no
        // longer match the vector.
        const auto [it, isNew] = indexByKey.try_emplace(destinationKey(*event), destinations.size());
        if (isNew) destinations.push_back({event, {}});
        auto& total = destinations[it->second].bytesByFlow[event->id];
        // A flow's entry starts at 0 and only grows. Adding here instead would count the same
        // bytes again with every running total.
        total = std::max(total, event->bytesIn + event->bytesOut);
    }

    CaptureExport document{.origin = {originLat, originLon, std::string(label)}};
    document.connections.reserve(destinations.size());
    // `front` needs a non-empty vector. Without kept events there are no destinations either, so
    // the default date goes unused.
    const Date start = kept.empty() ? Date{} : kept.front()->timestamp;
    for (const auto& acc : destinations) document.connections.push_back(connection(acc, start, geo, categorizer));
    return document;
}

JSON::Value JSON::Coding<CaptureExport::Origin>::encode(const CaptureExport::Origin& origin) {
    return ObjectWriter().set("lat", origin.lat).set("lon", origin.lon).set("label", origin.label).take();
}

std::expected<CaptureExport::Origin, JSON::Error> JSON::Coding<CaptureExport::Origin>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return CaptureExport::Origin{object.required<double>("lat"), object.required<double>("lon"),
                                     object.required<std::string>("label")};
    });
}

JSON::Value JSON::Coding<CaptureExport::Connection>::encode(const CaptureExport::Connection& c) {
    return ObjectWriter()
        .set("host", c.host)
        .set("ip", c.ip)
        .set("lat", c.lat)
        .set("lon", c.lon)
        .set("city", c.city)
        .set("category", c.category)
        .set("proto", c.proto)
        .set("port", c.port)
        .set("bytes", c.bytes)
        .set("firstSeen", c.firstSeen)
        .set("note", c.note)
        .take();
}

// Every field must be present, even `city` and `note`, which `encode` writes also when they are
// empty. A field added to one side has to be added to the other, or exported documents no longer
// read back in full.
std::expected<CaptureExport::Connection, JSON::Error> JSON::Coding<CaptureExport::Connection>::decode(
    const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return CaptureExport::Connection{
            .host = object.required<std::string>("host"),
            .ip = object.required<std::string>("ip"),
            .lat = object.required<double>("lat"),
            .lon = object.required<double>("lon"),
            .city = object.required<std::string>("city"),
            .category = object.required<std::string>("category"),
            .proto = object.required<std::string>("proto"),
            .port = object.required<std::uint16_t>("port"),
            .bytes = object.required<std::uint64_t>("bytes"),
            .firstSeen = object.required<double>("firstSeen"),
            .note = object.required<std::string>("note"),
        };
    });
}

JSON::Value JSON::Coding<CaptureExport>::encode(const CaptureExport& document) {
    return ObjectWriter().set("origin", document.origin).set("connections", document.connections).take();
}

std::expected<CaptureExport, JSON::Error> JSON::Coding<CaptureExport>::decode(const Value& value) {
    return decoding([&] {
        const ObjectReader object(value);
        return CaptureExport{object.required<CaptureExport::Origin>("origin"),
                             object.required<std::vector<CaptureExport::Connection>>("connections")};
    });
}

}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::CaptureExport);
