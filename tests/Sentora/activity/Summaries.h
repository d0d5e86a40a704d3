/*
 * Builds HostSummary rows for tests from a few named fields, with defaults for the rest, so that a
 * test spells out just the values it depends on.
 */
#pragma once

#include <optional>
#include <string>

#include "connections/HostSummary.h"

namespace sentora {

// A summary described by what a test cares about.
struct SummarySpec {
    std::string app = "curl";
    std::optional<std::string> host;
    std::optional<std::string> resolved;
    std::string ip = "93.184.216.34";
    std::uint16_t port = 443;
    tolva::NetProto proto = tolva::NetProto::tcp;
    std::optional<std::string> country;
    std::optional<tolva::Action> verdict;
    double lastSeen = 1'700'000'000.0;
    std::uint64_t in = 0;
};

inline HostSummary summary(const SummarySpec& spec) {
    HostSummary row;
    row.app.edit().signingID = spec.app;
    row.app.edit().path = "/usr/bin/" + spec.app;
    row.host = spec.host;
    row.resolvedHost = spec.resolved;
    row.ip = spec.ip;
    row.port = spec.port;
    row.proto = spec.proto;
    if (spec.country) row.geo = tolva::GeoResult{.country = spec.country};
    row.verdict = spec.verdict;
    // Both dates get the same value, so a row made here spans no time.
    row.firstSeen = row.lastSeen = tolva::Date{spec.lastSeen};
    row.bytesIn = spec.in;
    row.key = HostKey{"system:" + spec.app, spec.host.value_or(spec.ip) + ":" + std::to_string(spec.port)};
    return row;
}

}  // namespace sentora
