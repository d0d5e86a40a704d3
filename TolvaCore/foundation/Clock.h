#pragma once

#include <chrono>

#include "foundation/Date.h"

namespace tolva {

// Where the time comes from. Code that reads the time takes a Clock, so tests can run it on a
// virtual one (VirtualSerialQueue).
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

// The system's wall clock.
class SystemClock final : public Clock {
public:
    Date now() const override { return Date::now(); }
};

// The system's steady clock, for measuring spans: it never jumps and only moves forward, but its
// dates count from an unspecified start, not from 1970.
class SteadyClock final : public Clock {
public:
    Date now() const override {
        using namespace std::chrono;
        return Date{duration<double>(steady_clock::now().time_since_epoch()).count()};
    }
};

}  // namespace tolva
