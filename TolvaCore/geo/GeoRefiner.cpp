/*
 * Corrects where a database places an address, using airport codes in server names or, for anycast
 * networks, the home coordinate. `refine` tries the hints first, then the network table, and
 * otherwise hands the result back unchanged. The source it records steers `isAnycast`: after a
 * match by name there is nothing left to improve, while a result moved to the nearest edge can
 * still be refined by a name found later.
 */
#include "geo/GeoRefiner.h"

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "geo/Airports.h"

namespace tolva {
namespace {

bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

// The airport supplies the place and the database result the network owner. Keeping the number
// matters, as `isAnycast` answers false without one.
GeoResult placed(const Airports::Place& place, const std::optional<GeoResult>& owner, GeoSource source) {
    return GeoResult{
        .coord = place.coord,
        .city = place.city,
        .country = place.country,
        .asnOrg = owner ? owner->asnOrg : std::nullopt,
        .asn = owner ? owner->asn : std::nullopt,
        .source = source,
    };
}

}  // namespace

std::optional<std::string> PoPHint::code(std::string_view serverName) {
    const std::string name = unicode::lowercased(serverName);
    std::optional<std::string> found;
    // Returning false moves on to the next piece, true ends the search. In
    // "edge-fra16.example.net", "edge" fails because its fourth character is no digit, then
    // "fra16" yields the candidate "FRA".
    text::anyNonEmptyPiece(name, ".-_", [&](std::string_view piece) {
        // The length test comes first so that index 3 exists.
        if (piece.size() < 4 || !isASCIIDigit(piece[3])) return false;
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const bool letter = text::isASCIILetter(piece[i]);
            if (i < 3 ? !letter : !(letter || isASCIIDigit(piece[i]))) return false;
        }
        std::string candidate = unicode::uppercased(piece.substr(0, 3));
        // Ordinary names such as "srv1" have the same shape; only the airport table tells them
        // from codes, and an unknown one lets the search go on.
        if (!Airports::place(candidate)) return false;
        found = std::move(candidate);
        return true;
    });
    return found;
}

// Built once, on the first call, and never changed. The names are views of string literals, so
// those handed out by `name` stay valid.
const std::unordered_map<std::int64_t, std::string_view>& AnycastNetworks::networks() {
    static const std::unordered_map<std::int64_t, std::string_view> table = {
        {13335, "Cloudflare"}, {209242, "Cloudflare"}, {15169, "Google"},         {396982, "Google"},
        {36040, "Google"},     {43515, "Google"},      {20940, "Akamai"},         {16625, "Akamai"},
        {16702, "Akamai"},     {17204, "Akamai"},      {18680, "Akamai"},         {18717, "Akamai"},
        {21342, "Akamai"},     {21357, "Akamai"},      {21399, "Akamai"},         {23454, "Akamai"},
        {23455, "Akamai"},     {24319, "Akamai"},      {32787, "Akamai"},         {33905, "Akamai"},
        {34164, "Akamai"},     {35993, "Akamai"},      {35994, "Akamai"},         {36183, "Akamai"},
        {54113, "Fastly"},     {32934, "Meta"},        {2906, "Netflix"},         {714, "Apple"},
        {6185, "Apple"},       {19281, "Quad9"},       {36692, "Cisco Umbrella"}, {13414, "X"},
        {138699, "ByteDance"}, {396986, "ByteDance"},  {12989, "StackPath"},      {200325, "Bunny"},
        {22822, "Edgio"},      {60068, "CDN77"},       {199524, "Gcore"},         {19551, "Imperva"},
    };
    return table;
}

std::optional<std::string_view> AnycastNetworks::name(std::optional<std::int64_t> asn) {
    if (!asn) return std::nullopt;
    const auto& table = networks();
    const auto it = table.find(*asn);
    return it == table.end() ? std::nullopt : std::optional(it->second);
}

const std::unordered_set<std::int64_t>& ReverseLookupPolicy::cloudNetworks() {
    static const std::unordered_set<std::int64_t> set = {16509, 14618, 8075, 8068, 8069, 3356,
                                                         174,   1299,  2914, 6461, 6453};
    return set;
}

std::optional<GeoResult> GeoRefiner::refine(const std::optional<GeoResult>& result, std::span<const std::string> hints,
                                            Coord home) {
    // The first hint that carries a code wins. This needs no database result: a name alone can
    // place an address, then without owner or number.
    for (const auto& hint : hints) {
        if (const auto code = PoPHint::code(hint)) {
            if (const auto place = Airports::place(*code)) return placed(*place, result, GeoSource::serverName);
        }
    }
    if (result && AnycastNetworks::name(result->asn)) {
        if (const auto edge = Airports::nearest(home.lat, home.lon))
            return placed(*edge, result, GeoSource::nearestEdge);
    }
    return result;
}

// The network sets differ in effect: 13335 and 16509 both give true here, but `refine` moves only
// the first to an edge when no hint matches.
bool GeoRefiner::isAnycast(const std::optional<GeoResult>& result) {
    if (!result || result->source == GeoSource::serverName || !result->asn) return false;
    return AnycastNetworks::name(result->asn) || ReverseLookupPolicy::cloudNetworks().contains(*result->asn);
}

}  // namespace tolva
