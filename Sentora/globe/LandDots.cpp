/*
 * Turns a JSON list of whole numbers into land dots with ready unit vectors. bundled finds the
 * resource, read loads its bytes and parse converts them; a missing file or a failed decode gives
 * an empty list of dots rather than an error.
 */
#include "globe/LandDots.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>

#include "ResourceLocator.h"
#include "json/JSONCoding.h"

namespace sentora {

LandDots LandDots::parse(std::span<const std::uint8_t> bytes) {
    const auto values = tolva::JSON::decode<std::vector<std::int64_t>>(bytes);
    LandDots land;
    if (!values) return land;
    // Half a turn is 1800 tenths of a degree, so 900 becomes pi / 2, the north pole.
    constexpr double radiansPerTenth = std::numbers::pi / 1800;
    land.dots.reserve(values->size() / 2);
    for (std::size_t i = 0; i + 1 < values->size(); i += 2) {
        const double lat = static_cast<double>((*values)[i]) * radiansPerTenth;
        const double lon = static_cast<double>((*values)[i + 1]) * radiansPerTenth;
        land.dots.push_back({lat, lon, std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)});
    }
    return land;
}

LandDots LandDots::read(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return {};
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return parse(bytes);
}

const LandDots& LandDots::bundled() {
    // A local static is initialised once, even when several threads call; a failed load is kept as
    // no land too.
    static const LandDots land = [] {
        const auto file = tolva::platform::ResourceLocator::forModule("Sentora").resource("LandDots", "json");
        return file ? read(*file) : LandDots{};
    }();
    return land;
}

}  // namespace sentora
