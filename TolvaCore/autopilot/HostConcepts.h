#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "autopilot/HostConcept.h"

namespace tolva {

// Telemetry, ads, tracking and crash reports: the concepts a user may want kept from leaving.
constexpr bool isPrivacy(HostConcept hostConcept) {
    return hostConcept == HostConcept::telemetry || hostConcept == HostConcept::ads ||
           hostConcept == HostConcept::tracking || hostConcept == HostConcept::crashReports;
}

// A set of host concepts. Wherever concepts are listed they come in ascending order of their raw
// names ("ads", "crashReports", "licensing", "push", "signIn", "telemetry", "tracking",
// "updates"), which is not the declaration order.
class HostConceptSet {
public:
    constexpr HostConceptSet() = default;
    constexpr HostConceptSet(std::initializer_list<HostConcept> concepts) {
        for (const HostConcept c : concepts) insert(c);
    }

    constexpr void insert(HostConcept c) { bits_ |= bit(c); }
    constexpr void insertAll(HostConceptSet other) { bits_ |= other.bits_; }
    constexpr bool contains(HostConcept c) const { return (bits_ & bit(c)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    int size() const;

    // The concepts in raw-name order.
    std::vector<HostConcept> sorted() const;
    // Calls `visit` with each concept in raw-name order, without a list.
    template <class Visit>
    void forEachSorted(Visit&& visit) const {
        for (const HostConcept c : byRawName) {
            if (contains(c)) visit(c);
        }
    }

    // Every concept in raw-name order.
    static constexpr HostConcept byRawName[] = {
        HostConcept::ads,    HostConcept::crashReports, HostConcept::licensing, HostConcept::push,
        HostConcept::signIn, HostConcept::telemetry,    HostConcept::tracking,  HostConcept::updates,
    };

    friend bool operator==(const HostConceptSet&, const HostConceptSet&) = default;

private:
    static constexpr std::uint8_t bit(HostConcept c) { return static_cast<std::uint8_t>(1U << static_cast<int>(c)); }
    std::uint8_t bits_ = 0;
};

// What a host is for, judged from the words of its name alone.
namespace HostConcepts {

// The lower-case word tokens of each concept, in declaration order of the concepts. A token
// belongs to one concept at most.
std::span<const std::string_view> keywords(HostConcept hostConcept);

// The host's words in the order they occur (a repeated word twice): the lower-cased name cut at
// every character that is not a letter. An IP address literal has none.
std::vector<std::string> tokens(std::string_view host);

// Every concept with a keyword equal to one of the host's tokens; whole tokens only, so
// "adserver2" is ads and "myadserver" is nothing.
HostConceptSet concepts(std::string_view host);

}  // namespace HostConcepts

}  // namespace tolva
