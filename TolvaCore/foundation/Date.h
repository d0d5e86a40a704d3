#pragma once

#include <chrono>
#include <compare>

namespace tolva {

// An instant, held as seconds since 1970-01-01 00:00:00 UTC. The JSON form counts from
// 2001-01-01 instead (see JSON coding); the database keeps the 1970 form.
struct Date {
    // Seconds between 1970-01-01 and 2001-01-01, both UTC.
    static constexpr double referenceDateOffset = 978'307'200.0;

    double secondsSince1970 = 0;

    // The first instant of year 1 (as the system calendar counts it): older than any real date.
    static constexpr Date distantPast() { return fromReferenceInterval(-63'114'076'800.0); }

    static Date now() {
        using namespace std::chrono;
        return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
    }
    // An instant far beyond any real one (the start of the year 4001), for "not yet" bounds.
    static constexpr Date distantFuture() { return fromReferenceInterval(63'113'904'000.0); }
    static constexpr Date fromReferenceInterval(double secondsSince2001) {
        return Date{secondsSince2001 + referenceDateOffset};
    }
    constexpr double timeIntervalSinceReferenceDate() const { return secondsSince1970 - referenceDateOffset; }
    constexpr Date addingSeconds(double seconds) const { return Date{secondsSince1970 + seconds}; }
    constexpr double secondsSince(Date earlier) const { return secondsSince1970 - earlier.secondsSince1970; }

    friend constexpr auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::Date> {
    std::size_t operator()(const tolva::Date& date) const noexcept {
        return std::hash<double>{}(date.secondsSince1970 == 0 ? 0.0 : date.secondsSince1970);
    }
};
