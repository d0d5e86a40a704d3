#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace sentora {

// The land the globe draws as dots: sample points on land, with their unit vectors (x towards
// latitude 0 longitude 0, y towards longitude 90° east, z towards the north pole) so that turning
// them for a frame needs no trigonometry.
struct LandDots {
    struct Dot {
        double lat = 0;  // radians
        double lon = 0;  // radians
        double x = 0, y = 0, z = 0;
    };
    std::vector<Dot> dots;

    // The resource "LandDots.json": one array of integers, latitude and longitude in tenths of a
    // degree, pairwise (an odd last integer is ignored). Anything else is no land.
    static LandDots parse(std::span<const std::uint8_t> bytes);
    // The file's land, or none when it cannot be read.
    static LandDots read(const std::filesystem::path& file);
    // The application's land, read once on first use.
    static const LandDots& bundled();
};

}  // namespace sentora
