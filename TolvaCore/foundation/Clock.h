#pragma once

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

}  // namespace tolva
