#pragma once

#include <optional>
#include <string>

namespace tolva {

// One published vulnerability as the CVE API describes it.
struct CVERecord {
    std::string id;                       // "CVE-2023-4863"
    std::string summary;                  // the English description, or empty
    std::optional<double> score;          // CVSS base score
    std::optional<std::string> severity;  // CVSS base severity as the API spells it ("HIGH")
    std::string published;                // the date part of the publication time, or empty
    bool knownExploited = false;          // set by the caller from the known-exploited catalogue

    friend bool operator==(const CVERecord&, const CVERecord&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::CVERecord> {
    std::size_t operator()(const tolva::CVERecord& record) const noexcept;
};
