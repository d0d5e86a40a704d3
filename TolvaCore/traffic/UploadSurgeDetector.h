#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "foundation/Date.h"

namespace tolva {

// A sender that currently sends far more than it usually does.
struct UploadSurge {
    std::uint64_t recentBytes = 0;  // sent in the current ten-second window
    Date since;                     // when the surge began

    std::uint64_t perSecond() const { return recentBytes / 10; }

    friend bool operator==(const UploadSurge&, const UploadSurge&) = default;
};

// Keeps, per sender, a ten-second window of the bytes sent each second and a slowly adapting
// baseline of the usual rate, and reports a surge while the window's total is both large and
// many times the baseline. The key is whatever text names a sender for the caller: an app key
// for one, a country code for another. A plain value without a clock: the caller passes the time.
struct UploadSurgeDetector {
    static constexpr std::size_t windowSeconds = 10;

    std::uint64_t minBytes = 5'000'000;  // a window total below this is never a surge
    double factor = 10;                  // times the baseline's ten-second amount
    double hold = 60;                    // seconds a surge stays after its last qualifying second
    double smoothing = 1.0 / 120;        // weight of the newest second in the baseline

    std::map<std::string, std::vector<std::uint64_t>> recent;  // per-second counts, oldest first
    std::map<std::string, double> usual;                       // baseline bytes per second
    std::map<std::string, Date> lastHit;                       // last second that met the thresholds
    std::map<std::string, UploadSurge> surges;                 // the senders now in a surge

    // `sent`: the bytes each sender sent in the second that just ended (absent: none). True
    // when `surges` changed.
    bool observe(Date now, const std::map<std::string, std::uint64_t>& sent);
};

}  // namespace tolva
