#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Date.h"
#include "identity/AppIdentity.h"
#include "inspection/DNSCache.h"
#include "inspection/DNSParser.h"
#include "names/ResolverServices.h"

namespace tolva {

// The names of remote addresses, learned from the flows the filter sees, for flows that carry
// only an address. A name is only as trustworthy as the program that looked it up: any program
// can ask a DNS server of its own for "allowed.example" and be told its own address. So the
// names that the system's resolver services learn serve every program (ResolverServices), and
// the names any other program learns serve only that program's later flows.
class ScopedDNSCache {
public:
    // `capacity` and `minTTL` hold for the shared names and for the programs' own names each.
    ScopedDNSCache(std::size_t capacity, double minTTL, ResolverServices resolvers);

    // Names the process `pid` of `learner` (run as `uid`) was told: for everyone when it is a
    // resolver service, else for its program alone.
    void insert(const AppIdentity& learner, std::int32_t pid, std::optional<std::uint32_t> uid,
                const std::vector<DNSParser::Mapping>& mappings, Date now);
    // Names the system's resolver reported itself: for everyone.
    void insertShared(const std::vector<DNSParser::Mapping>& mappings, Date now);
    // The name of `ip` for a flow of `asker`: what it learned itself, else what the system's
    // resolvers learned.
    std::optional<std::string> name(std::string_view ip, const AppIdentity& asker, Date now) const;

private:
    // Room for a scoped key on the stack: a look-up is made for every new flow.
    struct KeyBuffer {
        std::array<char, 224> bytes;
        std::string spilled;
    };
    // Entries of one program under its key and the address, joined by a character no key or
    // address holds. Valid while the buffer is.
    static std::string_view scopedKey(std::string_view appKey, std::string_view ip, KeyBuffer& buffer);

    const ResolverServices resolvers_;
    DNSCache shared_;
    DNSCache scoped_;
};

}  // namespace tolva
