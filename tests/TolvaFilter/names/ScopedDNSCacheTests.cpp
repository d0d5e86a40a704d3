#include <gtest/gtest.h>

#include <string>

#include "names/ScopedDNSCache.h"

namespace tolva {
namespace {

AppIdentity program(std::string path) { return AppIdentity{std::nullopt, std::nullopt, std::move(path)}; }

// A program's own names are filed under its key, short or long (the look-up builds the key on the
// stack up to a limit and on the heap beyond it): only that program finds them.
TEST(ScopedDNSCache, OwnNamesServeOnlyTheirProgramWhateverTheLengthOfItsKey) {
    const Date now{1'800'000'000};
    for (const std::size_t length : {8, 202, 203, 204, 205, 600}) {
        SCOPED_TRACE(length);
        ScopedDNSCache cache(100, 600, ScopedDNSCache::defaultSystemResolvers());
        const std::string path = "/opt/" + std::string(length, 'a');
        auto neighbour = path;
        neighbour.back() = 'b';
        cache.insert(program(path), 0, {{"192.0.2.10", "own.example", 60}}, now);
        EXPECT_EQ(cache.name("192.0.2.10", program(path), now), "own.example");
        EXPECT_EQ(cache.name("192.0.2.10", program(neighbour), now), std::nullopt);
        EXPECT_EQ(cache.name("192.0.2.1", program(path), now), std::nullopt);
    }
}

// Names a resolver learns serve everyone only when no ordinary user could have started it: its
// packaged program, unmodified, run by root or a system user.
TEST(ScopedDNSCache, OnlyAResolverNoOrdinaryUserCanStartNamesForEveryone) {
    const Date now{1'800'000'000};
    const std::string dnsmasq = "/usr/sbin/dnsmasq";
    const AppIdentity packaged{"dnsmasq-base", std::nullopt, dnsmasq, true, false};
    struct Case {
        const char* what;
        AppIdentity learner;
        std::optional<std::uint32_t> uid;
        bool shared;
    };
    const Case cases[] = {
        {"run by root", packaged, 0, true},
        {"run by its system user", packaged, 112, true},
        {"run by nobody", packaged, ScopedDNSCache::nobody, true},
        {"run by an ordinary user", packaged, 1000, false},
        {"no user known", packaged, std::nullopt, false},
        {"a modified copy at its path", AppIdentity{std::nullopt, std::nullopt, dnsmasq, false, true}, 0, false},
        {"an unpackaged file at its path", program(dnsmasq), 0, false},
        {"another packaged program", AppIdentity{"curl", std::nullopt, "/usr/bin/curl", true, false}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedDNSCache cache(100, 600, ScopedDNSCache::defaultSystemResolvers());
        cache.insert(c.learner, c.uid, {{"192.0.2.10", "allowed.example", 60}}, now);
        EXPECT_EQ(cache.name("192.0.2.10", program("/usr/bin/other"), now),
                  c.shared ? std::optional<std::string>("allowed.example") : std::nullopt);
        EXPECT_EQ(cache.name("192.0.2.10", c.learner, now), "allowed.example");
    }
}

}  // namespace
}  // namespace tolva
