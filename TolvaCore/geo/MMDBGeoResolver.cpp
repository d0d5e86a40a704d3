#include "geo/MMDBGeoResolver.h"

#include <array>
#include <cmath>

#include "net/IPAddress.h"

namespace tolva {
namespace {

using Entry = MMDBReader::Entry;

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

// A city record's location, city name and country code; nothing without a numeric coordinate.
// The record and its location are each walked once, for all the parts read from them.
std::optional<GeoResult> cityResult(const MMDBReader& reader, const IPAddress& address) {
    const auto record = reader.record(address);
    if (!record || !*record) return std::nullopt;
    const auto parts = fieldsOf<3>(reader, **record, {"location", "city", "country"});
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

// The owner's name and number from the ASN record of `address`; `result` stays as it is when the
// record is missing or damaged.
void addOwner(const MMDBReader& reader, const IPAddress& address, GeoResult& result) {
    const auto record = reader.record(address);
    if (!record || !*record) return;
    const auto parts = fieldsOf<2>(reader, **record, {"autonomous_system_organization", "autonomous_system_number"});
    if (!parts) return;
    auto organization = valueOf(reader, (*parts)[0]);
    const auto number = valueOf(reader, (*parts)[1]);
    if (!organization || !number) return;
    result.asnOrg = text(*organization);
    result.asn = std::nullopt;
    // A number that is not finite or beyond 64 bits names no network.
    if (const auto n = *number ? (*number)->doubleValue() : std::nullopt;
        n && std::isfinite(*n) && std::trunc(*n) >= -0x1p63 && std::trunc(*n) < 0x1p63)
        result.asn = static_cast<std::int64_t>(std::trunc(*n));
}

MMDBGeoResolver::Reader openReader(const std::optional<std::filesystem::path>& path) {
    if (!path) return nullptr;
    auto reader = MMDBReader::open(*path);
    return reader ? std::make_shared<const MMDBReader>(std::move(*reader)) : nullptr;
}

}  // namespace

MMDBGeoResolver::MMDBGeoResolver(Reader city, Reader asn, GeoResult home)
    : reader_(std::move(city)), asnReader_(std::move(asn)), home_(std::move(home)) {}

std::unique_ptr<MMDBGeoResolver> MMDBGeoResolver::open(const std::optional<std::filesystem::path>& city,
                                                       const std::optional<std::filesystem::path>& asn,
                                                       GeoResult home) {
    return std::make_unique<MMDBGeoResolver>(openReader(city), openReader(asn), std::move(home));
}

std::optional<GeoResult> MMDBGeoResolver::resolve(std::string_view text) const {
    const auto address = IPAddress::parse(text);
    if (!address) return std::nullopt;
    Reader city;
    Reader asn;
    {
        const std::lock_guard guard(lock_);
        if (address->isPrivate()) return home_;
        if (const auto* remembered = cache_.find(text)) return *remembered;
        city = reader_;
        asn = asnReader_;
    }
    auto result = city ? cityResult(*city, *address) : std::nullopt;
    if (result && asn) addOwner(*asn, *address, *result);

    const std::lock_guard guard(lock_);
    if (cache_.size() > cacheLimit) cache_.clear();
    cache_.store(text, result);
    return result;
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
    Reader released[2];  // dropped outside the lock, where unmapping a file costs no one
    const std::lock_guard guard(lock_);
    if (city) released[0] = std::exchange(reader_, std::move(city));
    if (asn) released[1] = std::exchange(asnReader_, std::move(asn));
    cache_.clear();
}

bool MMDBGeoResolver::hasCityDatabase() const {
    const std::lock_guard guard(lock_);
    return reader_ != nullptr;
}

bool MMDBGeoResolver::hasASNDatabase() const {
    const std::lock_guard guard(lock_);
    return asnReader_ != nullptr;
}

std::optional<double> MMDBGeoResolver::cityBuildEpoch() const {
    const std::lock_guard guard(lock_);
    return reader_ ? reader_->buildEpoch() : std::nullopt;
}

std::optional<double> MMDBGeoResolver::asnBuildEpoch() const {
    const std::lock_guard guard(lock_);
    return asnReader_ ? asnReader_->buildEpoch() : std::nullopt;
}

}  // namespace tolva
