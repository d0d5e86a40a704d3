#include "geo/MMDBGeoResolver.h"

#include <array>
#include <cmath>

#include "net/IPAddress.h"

namespace tolva {
namespace {

using Entry = MMDBReader::Entry;
using Answer = MMDBGeoResolver::Answer;

// The decoded value of `entry` when there is one; a damaged value is an error.
std::expected<std::optional<MMDBReader::Value>, MMDBReader::ReadError> valueOf(
    const MMDBReader& reader, const std::expected<std::optional<Entry>, MMDBReader::ReadError>& entry) {
    if (!entry) return std::unexpected(entry.error());
    if (!*entry) return std::nullopt;
    auto value = reader.decode(**entry);
    if (!value) return std::unexpected(value.error());
    return std::move(*value);
}

std::optional<std::string> text(std::optional<MMDBReader::Value>& value) {
    std::string* string = value ? value->asString() : nullptr;
    return string ? std::optional(std::move(*string)) : std::nullopt;
}

// The entries of `keys` in the map at `entry`, found in one pass over it; nothing when the map
// is damaged.
template <std::size_t N>
std::optional<std::array<std::optional<Entry>, N>> fieldsOf(const MMDBReader& reader, Entry entry,
                                                            const std::array<std::string_view, N>& keys) {
    std::array<std::optional<Entry>, N> found;
    if (!reader.fields(entry, keys, found)) return std::nullopt;
    return found;
}

// Where `address` leads in `reader`'s tree; nothing when there is no record or the tree is damaged.
std::optional<Entry> recordOf(const MMDBReader& reader, const IPAddress& address) {
    auto record = reader.record(address);
    return record ? *record : std::nullopt;
}

// A city record's location, city name and country code; nothing without a numeric coordinate.
// The record and its location are each walked once, for all the parts read from them.
std::optional<GeoResult> cityResult(const MMDBReader& reader, Entry record) {
    const auto parts = fieldsOf<3>(reader, record, {"location", "city", "country"});
    if (!parts || !(*parts)[0]) return std::nullopt;
    const auto& [location, cityPart, countryPart] = *parts;
    const auto coordinates = fieldsOf<2>(reader, *location, {"latitude", "longitude"});
    if (!coordinates) return std::nullopt;
    const auto latitude = valueOf(reader, (*coordinates)[0]);
    const auto longitude = valueOf(reader, (*coordinates)[1]);
    if (!latitude || !*latitude || !longitude || !*longitude) return std::nullopt;
    const auto lat = (*latitude)->doubleValue();
    const auto lon = (*longitude)->doubleValue();
    if (!lat || !lon) return std::nullopt;

    using Found = std::expected<std::optional<Entry>, MMDBReader::ReadError>;
    auto city = valueOf(reader, cityPart ? reader.path(*cityPart, {"names", "en"}) : Found(std::nullopt));
    auto country = valueOf(reader, countryPart ? reader.field(*countryPart, "iso_code") : Found(std::nullopt));
    if (!city || !country) return std::nullopt;
    return GeoResult{.coord = {*lat, *lon}, .city = text(*city), .country = text(*country)};
}

// The owner's name and number from an ASN record, in a result that holds only them; nothing when
// the record is damaged, which leaves a city answer as it is.
std::optional<GeoResult> ownerResult(const MMDBReader& reader, Entry record) {
    const auto parts = fieldsOf<2>(reader, record, {"autonomous_system_organization", "autonomous_system_number"});
    if (!parts) return std::nullopt;
    auto organization = valueOf(reader, (*parts)[0]);
    const auto number = valueOf(reader, (*parts)[1]);
    if (!organization || !number) return std::nullopt;
    GeoResult owner{.asnOrg = text(*organization)};
    // A number that is not finite or beyond 64 bits names no network.
    if (const auto n = *number ? (*number)->doubleValue() : std::nullopt;
        n && std::isfinite(*n) && std::trunc(*n) >= -0x1p63 && std::trunc(*n) < 0x1p63)
        owner.asn = static_cast<std::int64_t>(std::trunc(*n));
    return owner;
}

// Remembers what the record at `position` gave, emptying the table first when it is full.
void remember(RememberedAnswers<std::uint64_t>& records, std::uint64_t position, const Answer& answer) {
    if (records.size() > MMDBGeoResolver::cacheLimit) records.clear();
    records.store(position, answer);
}

MMDBGeoResolver::Reader openReader(const std::optional<std::filesystem::path>& path) {
    if (!path) return nullptr;
    auto reader = MMDBReader::open(*path);
    return reader ? std::make_shared<const MMDBReader>(std::move(*reader)) : nullptr;
}

}  // namespace

MMDBGeoResolver::MMDBGeoResolver(Reader city, Reader asn, GeoResult home)
    : city_(city ? std::make_shared<Database>(std::move(city)) : nullptr),
      asn_(asn ? std::make_shared<Database>(std::move(asn)) : nullptr),
      home_(std::move(home)) {}

std::unique_ptr<MMDBGeoResolver> MMDBGeoResolver::open(const std::optional<std::filesystem::path>& city,
                                                       const std::optional<std::filesystem::path>& asn,
                                                       GeoResult home) {
    return std::make_unique<MMDBGeoResolver>(openReader(city), openReader(asn), std::move(home));
}

std::optional<GeoResult> MMDBGeoResolver::resolve(std::string_view text) const {
    const auto address = IPAddress::parse(text);
    if (!address) return std::nullopt;
    Source city;
    Source asn;
    {
        const std::lock_guard guard(lock_);
        if (address->isPrivate()) return home_;
        city = city_;
        asn = asn_;
        // The tree walks' first reads are on their way while the remembered texts are searched.
        if (city) city->reader->prefetch(*address);
        if (asn) asn->reader->prefetch(*address);
        if (const auto* positions = cache_.find(text)) {
            if (auto remembered = rememberedAnswer(*positions)) return std::move(*remembered);
            // A record it led to was forgotten since: the trees are walked again.
        }
    }
    // The records are found without the lock; then what they give is taken from what was
    // remembered, and only the records seen for the first time are read.
    const auto cityRecord = city ? recordOf(*city->reader, *address) : std::nullopt;
    const auto asnRecord = cityRecord && asn ? recordOf(*asn->reader, *address) : std::nullopt;
    std::optional<Answer> place;
    std::optional<Answer> owner;
    {
        const std::lock_guard guard(lock_);
        if (const auto* known = cityRecord ? city->records.find(cityRecord->offset) : nullptr) place = *known;
        if (const auto* known = asnRecord ? asn->records.find(asnRecord->offset) : nullptr) owner = *known;
    }
    const bool readPlace = cityRecord && !place;
    if (readPlace) place = cityResult(*city->reader, *cityRecord);
    const bool readOwner = asnRecord && !owner && place && *place;
    if (readOwner) owner = ownerResult(*asn->reader, *asnRecord);

    Answer result;
    if (place) result = *place;
    if (result && owner && *owner) {
        result->asnOrg = (*owner)->asnOrg;
        result->asn = (*owner)->asn;
    }
    const std::lock_guard guard(lock_);
    if (readPlace) remember(city->records, cityRecord->offset, *place);
    if (readOwner) remember(asn->records, asnRecord->offset, *owner);
    if (cache_.size() > cacheLimit) cache_.clear();
    // The owner matters only where the city record placed the address.
    RecordPositions positions;
    if (cityRecord) positions.city = cityRecord->offset;
    if (asnRecord && result) positions.owner = asnRecord->offset;
    cache_.store(text, positions);
    return result;
}

std::optional<MMDBGeoResolver::Answer> MMDBGeoResolver::rememberedAnswer(const RecordPositions& positions) const {
    if (positions.city == RecordPositions::none) return Answer{};
    const auto* place = city_ ? city_->records.find(positions.city) : nullptr;
    if (!place) return std::nullopt;
    if (!*place || positions.owner == RecordPositions::none) return *place;
    const auto* owner = asn_ ? asn_->records.find(positions.owner) : nullptr;
    if (!owner) return std::nullopt;
    Answer answer = *place;
    if (*owner) {
        answer->asnOrg = (*owner)->asnOrg;
        answer->asn = (*owner)->asn;
    }
    return answer;
}

Coord MMDBGeoResolver::homeCoord() const {
    const std::lock_guard guard(lock_);
    return home_.coord;
}

GeoResult MMDBGeoResolver::home() const {
    const std::lock_guard guard(lock_);
    return home_;
}

void MMDBGeoResolver::setHome(GeoResult home) {
    const std::lock_guard guard(lock_);
    home_ = std::move(home);
}

void MMDBGeoResolver::replaceDatabases(Reader city, Reader asn) {
    Source released[2];  // dropped outside the lock, where unmapping a file costs no one
    Source cityDatabase = city ? std::make_shared<Database>(std::move(city)) : nullptr;
    Source asnDatabase = asn ? std::make_shared<Database>(std::move(asn)) : nullptr;
    const std::lock_guard guard(lock_);
    if (cityDatabase) released[0] = std::exchange(city_, std::move(cityDatabase));
    if (asnDatabase) released[1] = std::exchange(asn_, std::move(asnDatabase));
    cache_.clear();
}

bool MMDBGeoResolver::hasCityDatabase() const {
    const std::lock_guard guard(lock_);
    return city_ != nullptr;
}

bool MMDBGeoResolver::hasASNDatabase() const {
    const std::lock_guard guard(lock_);
    return asn_ != nullptr;
}

std::optional<double> MMDBGeoResolver::cityBuildEpoch() const {
    const std::lock_guard guard(lock_);
    return city_ ? city_->reader->buildEpoch() : std::nullopt;
}

std::optional<std::string> MMDBGeoResolver::cityDatabaseType() const {
    const std::lock_guard guard(lock_);
    return city_ ? std::optional(city_->reader->databaseType()) : std::nullopt;
}

std::optional<double> MMDBGeoResolver::asnBuildEpoch() const {
    const std::lock_guard guard(lock_);
    return asn_ ? asn_->reader->buildEpoch() : std::nullopt;
}

}  // namespace tolva
