#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "foundation/Hashing.h"
#include "foundation/RawValue.h"
#include "foundation/UUID.h"
#include "json/JSON.h"

namespace tolva {

// The device an app was seen using.
enum class CaptureDevice { camera, microphone };

template <>
inline constexpr auto enumCases<CaptureDevice> = std::to_array<EnumCase<CaptureDevice>>({
    {CaptureDevice::camera, "camera"},
    {CaptureDevice::microphone, "microphone"},
});

// How sure the watch is about which app uses the device: `exact` when the system named the
// process, `likely` when it was inferred, `unknown` when no app could be named.
enum class CaptureAttribution { exact, likely, unknown };

template <>
inline constexpr auto enumCases<CaptureAttribution> = std::to_array<EnumCase<CaptureAttribution>>({
    {CaptureAttribution::exact, "exact"},
    {CaptureAttribution::likely, "likely"},
    {CaptureAttribution::unknown, "unknown"},
});

// The process held responsible for a capture.
struct CaptureUser {
    std::int32_t pid = 0;
    std::optional<std::string> bundleID;
    std::optional<std::string> teamID;
    std::optional<std::string> path;
    std::string name;

    friend bool operator==(const CaptureUser&, const CaptureUser&) = default;
};

struct CaptureBytes {
    std::uint64_t in = 0;
    std::uint64_t out = 0;

    friend bool operator==(const CaptureBytes&, const CaptureBytes&) = default;
};

// One place the using app talked to while the device was on.
struct CaptureDestination {
    std::string name;
    std::optional<std::string> company;
    std::optional<std::string> country;
    CaptureBytes bytes;

    friend bool operator==(const CaptureDestination&, const CaptureDestination&) = default;
};

// One period during which one device was in use by one app (or by an app nobody could name).
// Open while it has no `end`; the stored history ("capture-sessions.json", newest first) holds
// only ended sessions.
struct CaptureSession {
    UUID id;
    CaptureDevice device = CaptureDevice::camera;
    std::optional<CaptureUser> user;  // absent when `attribution` is unknown
    CaptureAttribution attribution = CaptureAttribution::unknown;
    Date start;
    std::optional<Date> end;
    CaptureBytes bytes;
    std::vector<CaptureDestination> destinations;

    // A newly seen use: open, no traffic yet.
    static CaptureSession opened(UUID id, CaptureDevice device, std::optional<CaptureUser> user,
                                 CaptureAttribution attribution, Date start);

    // Seconds from start to end; nothing while the session is open.
    std::optional<double> duration() const;
    // Seconds from start to end, or to `now` while the session is open.
    double elapsed(Date now) const;

    friend bool operator==(const CaptureSession&, const CaptureSession&) = default;
};

TOLVA_JSON_DECLARE_CODING(CaptureUser);
TOLVA_JSON_DECLARE_CODING(CaptureBytes);
TOLVA_JSON_DECLARE_CODING(CaptureDestination);
TOLVA_JSON_DECLARE_CODING(CaptureSession);

}  // namespace tolva

template <>
struct std::hash<tolva::CaptureUser> {
    std::size_t operator()(const tolva::CaptureUser& u) const noexcept {
        return tolva::hashValues(u.pid, u.bundleID, u.teamID, u.path, u.name);
    }
};

template <>
struct std::hash<tolva::CaptureBytes> {
    std::size_t operator()(const tolva::CaptureBytes& b) const noexcept { return tolva::hashValues(b.in, b.out); }
};

template <>
struct std::hash<tolva::CaptureDestination> {
    std::size_t operator()(const tolva::CaptureDestination& d) const noexcept {
        return tolva::hashValues(d.name, d.company, d.country, d.bytes);
    }
};

template <>
struct std::hash<tolva::CaptureSession> {
    std::size_t operator()(const tolva::CaptureSession& s) const noexcept;
};
