/*
 * Answers two questions from one built-in table of cities: which place an airport or city code
 * stands for, and which listed city lies nearest to a coordinate. Code look-ups go through a hash
 * index that is built from the table on first use, while nearest scans the rows and compares
 * angles on the sphere. Both hand out a Place made from the matching row, so callers own their
 * result and nothing they do reaches the table.
 */
#include "geo/Airports.h"

#include <array>
#include <cmath>
#include <unordered_map>

#include "foundation/Hashing.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"

namespace tolva::Airports {
namespace {

// Each row lists one or more codes separated by spaces, then the city, the country code, and its
// latitude and longitude in degrees, with south and west negative. All codes of a row share its
// single position. Codes must be written in upper case, because look-ups convert their input to
// upper case and then need an exact match.
constexpr Row rows[] = {
    {"PAR CDG ORY", "Paris", "FR", 48.86, 2.35},
    {"LON LHR LGW LCY STN", "London", "GB", 51.51, -0.13},
    {"FRA", "Frankfurt", "DE", 50.11, 8.68},
    {"AMS", "Amsterdam", "NL", 52.37, 4.9},
    {"MAD", "Madrid", "ES", 40.42, -3.7},
    {"BCN", "Barcelona", "ES", 41.39, 2.17},
    {"MIL MXP LIN", "Milan", "IT", 45.46, 9.19},
    {"ROM FCO", "Rome", "IT", 41.9, 12.5},
    {"MUC", "Munich", "DE", 48.14, 11.58},
    {"BER TXL", "Berlin", "DE", 52.52, 13.4},
    {"HAM", "Hamburg", "DE", 53.55, 9.99},
    {"DUS", "Düsseldorf", "DE", 51.23, 6.78},
    {"ZRH", "Zurich", "CH", 47.38, 8.54},
    {"GVA", "Geneva", "CH", 46.2, 6.14},
    {"VIE", "Vienna", "AT", 48.21, 16.37},
    {"PRG", "Prague", "CZ", 50.08, 14.44},
    {"WAW", "Warsaw", "PL", 52.23, 21.01},
    {"BRU", "Brussels", "BE", 50.85, 4.35},
    {"DUB", "Dublin", "IE", 53.35, -6.26},
    {"MAN", "Manchester", "GB", 53.48, -2.24},
    {"CPH", "Copenhagen", "DK", 55.68, 12.57},
    {"STO ARN", "Stockholm", "SE", 59.33, 18.07},
    {"OSL", "Oslo", "NO", 59.91, 10.75},
    {"HEL", "Helsinki", "FI", 60.17, 24.94},
    {"LIS", "Lisbon", "PT", 38.72, -9.14},
    {"MRS", "Marseille", "FR", 43.3, 5.37},
    {"LYS", "Lyon", "FR", 45.76, 4.84},
    {"ATH", "Athens", "GR", 37.98, 23.73},
    {"SOF", "Sofia", "BG", 42.7, 23.32},
    {"BUD", "Budapest", "HU", 47.5, 19.04},
    {"OTP", "Bucharest", "RO", 44.43, 26.1},
    {"KBP IEV", "Kyiv", "UA", 50.45, 30.52},
    {"MOW SVO DME", "Moscow", "RU", 55.76, 37.62},
    {"LED", "Saint Petersburg", "RU", 59.93, 30.34},
    {"IST", "Istanbul", "TR", 41.01, 28.98},
    {"RIX", "Riga", "LV", 56.95, 24.11},
    {"TLL", "Tallinn", "EE", 59.44, 24.75},
    {"VNO", "Vilnius", "LT", 54.69, 25.28},
    {"BEG", "Belgrade", "RS", 44.79, 20.45},
    {"ZAG", "Zagreb", "HR", 45.81, 15.98},
    {"DXB", "Dubai", "AE", 25.2, 55.27},
    {"AUH", "Abu Dhabi", "AE", 24.45, 54.38},
    {"DOH", "Doha", "QA", 25.29, 51.53},
    {"BAH", "Manama", "BH", 26.23, 50.59},
    {"KWI", "Kuwait City", "KW", 29.38, 47.99},
    {"RUH", "Riyadh", "SA", 24.71, 46.68},
    {"JED", "Jeddah", "SA", 21.49, 39.19},
    {"MCT", "Muscat", "OM", 23.59, 58.41},
    {"AMM", "Amman", "JO", 31.95, 35.93},
    {"BEY", "Beirut", "LB", 33.89, 35.5},
    {"TLV", "Tel Aviv", "IL", 32.09, 34.78},
    {"CAI", "Cairo", "EG", 30.04, 31.24},
    {"CMN", "Casablanca", "MA", 33.57, -7.59},
    {"RBA", "Rabat", "MA", 34.02, -6.84},
    {"ALG", "Algiers", "DZ", 36.75, 3.06},
    {"TUN", "Tunis", "TN", 36.81, 10.18},
    {"LOS", "Lagos", "NG", 6.52, 3.38},
    {"ACC", "Accra", "GH", 5.6, -0.19},
    {"NBO", "Nairobi", "KE", -1.29, 36.82},
    {"JNB", "Johannesburg", "ZA", -26.2, 28.05},
    {"CPT", "Cape Town", "ZA", -33.92, 18.42},
    {"DKR", "Dakar", "SN", 14.72, -17.47},
    {"ADD", "Addis Ababa", "ET", 9.03, 38.74},
    {"KGL", "Kigali", "RW", -1.95, 30.06},
    {"DAR", "Dar es Salaam", "TZ", -6.79, 39.21},
    {"MBA", "Mombasa", "KE", -4.04, 39.67},
    {"SIN", "Singapore", "SG", 1.35, 103.82},
    {"HKG", "Hong Kong", "HK", 22.32, 114.17},
    {"TYO NRT HND", "Tokyo", "JP", 35.68, 139.69},
    {"OSA KIX ITM", "Osaka", "JP", 34.69, 135.5},
    {"SEL ICN", "Seoul", "KR", 37.57, 126.98},
    {"TPE", "Taipei", "TW", 25.03, 121.57},
    {"BJS PEK PKX", "Beijing", "CN", 39.9, 116.41},
    {"SHA PVG", "Shanghai", "CN", 31.23, 121.47},
    {"CAN", "Guangzhou", "CN", 23.13, 113.26},
    {"SZX", "Shenzhen", "CN", 22.54, 114.06},
    {"BOM", "Mumbai", "IN", 19.08, 72.88},
    {"DEL", "New Delhi", "IN", 28.61, 77.21},
    {"MAA", "Chennai", "IN", 13.08, 80.27},
    {"BLR", "Bengaluru", "IN", 12.97, 77.59},
    {"HYD", "Hyderabad", "IN", 17.39, 78.49},
    {"CCU", "Kolkata", "IN", 22.57, 88.36},
    {"KHI", "Karachi", "PK", 24.86, 67.01},
    {"ISB", "Islamabad", "PK", 33.68, 73.05},
    {"DAC", "Dhaka", "BD", 23.81, 90.41},
    {"CMB", "Colombo", "LK", 6.93, 79.86},
    {"BKK", "Bangkok", "TH", 13.76, 100.5},
    {"KUL", "Kuala Lumpur", "MY", 3.14, 101.69},
    {"CGK JKT", "Jakarta", "ID", -6.21, 106.85},
    {"MNL", "Manila", "PH", 14.6, 120.98},
    {"SGN", "Ho Chi Minh City", "VN", 10.82, 106.63},
    {"HAN", "Hanoi", "VN", 21.03, 105.85},
    {"ALA", "Almaty", "KZ", 43.24, 76.89},
    {"TAS", "Tashkent", "UZ", 41.3, 69.24},
    {"NYC JFK EWR LGA", "New York", "US", 40.71, -74.01},
    {"IAD WAS", "Ashburn", "US", 38.95, -77.45},
    {"ATL", "Atlanta", "US", 33.75, -84.39},
    {"MIA", "Miami", "US", 25.76, -80.19},
    {"ORD CHI", "Chicago", "US", 41.88, -87.63},
    {"DFW", "Dallas", "US", 32.78, -96.8},
    {"IAH", "Houston", "US", 29.76, -95.37},
    {"DEN", "Denver", "US", 39.74, -104.99},
    {"PHX", "Phoenix", "US", 33.45, -112.07},
    {"LAX", "Los Angeles", "US", 34.05, -118.24},
    {"SJC", "San Jose", "US", 37.34, -121.89},
    {"SFO", "San Francisco", "US", 37.77, -122.42},
    {"SEA", "Seattle", "US", 47.61, -122.33},
    {"BOS", "Boston", "US", 42.36, -71.06},
    {"MSP", "Minneapolis", "US", 44.98, -93.27},
    {"SLC", "Salt Lake City", "US", 40.76, -111.89},
    {"YYZ YTO", "Toronto", "CA", 43.65, -79.38},
    {"YUL YMQ", "Montreal", "CA", 45.5, -73.57},
    {"YVR", "Vancouver", "CA", 49.28, -123.12},
    {"MEX", "Mexico City", "MX", 19.43, -99.13},
    {"QRO", "Querétaro", "MX", 20.59, -100.39},
    {"BOG", "Bogotá", "CO", 4.71, -74.07},
    {"LIM", "Lima", "PE", -12.05, -77.04},
    {"SCL", "Santiago", "CL", -33.45, -70.67},
    {"GRU SAO", "São Paulo", "BR", -23.55, -46.63},
    {"GIG RIO", "Rio de Janeiro", "BR", -22.91, -43.17},
    {"EZE BUE", "Buenos Aires", "AR", -34.6, -58.38},
    {"SYD", "Sydney", "AU", -33.87, 151.21},
    {"MEL", "Melbourne", "AU", -37.81, 144.96},
    {"BNE", "Brisbane", "AU", -27.47, 153.03},
    {"PER", "Perth", "AU", -31.95, 115.86},
    {"AKL", "Auckland", "NZ", -36.85, 174.76},
};

// Pi divided by 180: the table and the callers use degrees, the trigonometric functions radians.
constexpr double radiansPerDegree = 0.017453292519943295;

Place placeOf(const Row& row) { return {std::string(row.city), std::string(row.country), {row.lat, row.lon}}; }

using CodeIndex = std::unordered_map<std::string, Place, TransparentStringHash, std::equal_to<>>;

const CodeIndex& codeIndex() {
    // A local static is initialized once, on the first call, even when several threads arrive
    // together. After that the index is only read, so look-ups need no lock.
    static const CodeIndex index = [] {
        CodeIndex built;
        for (const auto& row : rows) {
            // A row gives one entry per code: "PAR CDG ORY" becomes three keys, each with its own
            // copy of the Paris place. emplace leaves an existing key alone, so if a code stood in
            // two rows, the earlier row would win.
            for (const auto& code : text::splitDroppingEmpty(row.codes, " ")) built.emplace(code, placeOf(row));
        }
        return built;
    }();
    return index;
}

// The central angle between two points, in radians (haversine; no earth radius needed to compare).
double centralAngle(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = (lat2 - lat1) * radiansPerDegree;
    // The difference needs no wrapping at the date line: from 179 to -179 degrees it is -358, and
    // the squared sine of half of that equals the one for 2 degrees.
    const double dLon = (lon2 - lon1) * radiansPerDegree;
    // The two cosines shrink the longitude part towards the poles, where meridians run together.
    // From Paris (48.86, 2.35) to London (51.51, -0.13), h is about 0.00073 and the angle about
    // 0.054 radians.
    const double h = std::pow(std::sin(dLat / 2), 2) + std::cos(lat1 * radiansPerDegree) *
                                                           std::cos(lat2 * radiansPerDegree) *
                                                           std::pow(std::sin(dLon / 2), 2);
    // For points on opposite sides of the globe, rounding can push the root slightly above 1,
    // where asin would give NaN; the cap prevents that.
    return 2 * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace

// The span refers to static storage and stays valid for the whole run of the program.
std::span<const Row> table() { return rows; }

std::optional<Place> place(std::string_view code) {
    const auto& index = codeIndex();
    // Converting to upper case lets "cdg" find the same entry as "CDG". Spaces are not trimmed, so
    // " CDG" finds nothing.
    const auto it = index.find(unicode::uppercased(code));
    return it == index.end() ? std::nullopt : std::optional(it->second);
}

// Has no distance limit: a point in the middle of an ocean still gives the closest listed city. A
// caller that needs the place to be near has to check the distance itself.
std::optional<Place> nearest(double lat, double lon) {
    // Remembers the row and not a Place, so the strings are built once, for the winner, and not
    // for each candidate.
    const Row* best = nullptr;
    double bestAngle = 0;
    for (const auto& row : rows) {
        const double angle = centralAngle(lat, lon, row.lat, row.lon);
        // The first row is taken unconditionally, which gives bestAngle a meaning. The strict
        // comparison then keeps the earlier row on a tie, so the order of the table decides. For
        // (40.64, -73.78) the New York row wins, being only 0.07 degrees of latitude and 0.23 of
        // longitude away.
        if (!best || angle < bestAngle) {
            best = &row;
            bestAngle = angle;
        }
    }
    // `best` stays null only if the table has no rows.
    return best ? std::optional(placeOf(*best)) : std::nullopt;
}

}  // namespace tolva::Airports
