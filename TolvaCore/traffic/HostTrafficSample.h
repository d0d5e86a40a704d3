#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/Date.h"

namespace tolva {

// How much one app exchanged with one remote host in one time bucket. Read back from the
// database, `date` is the start of the sample's hour.
struct HostTrafficSample {
    Date date;
    std::string appKey;
    std::string host;                    // host name, or the address text when no name is known
    std::optional<std::string> country;  // upper-case ISO 3166-1 alpha-2
    std::optional<std::string> org;      // operator of the host's network
    std::int64_t bytesIn = 0;
    std::int64_t bytesOut = 0;
    std::int64_t flows = 0;
    std::int64_t blocked = 0;

    friend bool operator==(const HostTrafficSample&, const HostTrafficSample&) = default;
};

}  // namespace tolva
