#include <gtest/gtest.h>

#include <map>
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
        ScopedDNSCache cache(100, 600, ResolverServices(ResolverServices::debian()));
        const std::string path = "/opt/" + std::string(length, 'a');
        auto neighbour = path;
        neighbour.back() = 'b';
        cache.insert(program(path), 1, 0, {{"192.0.2.10", "own.example", 60}}, now);
        EXPECT_EQ(cache.name("192.0.2.10", program(path), now), "own.example");
        EXPECT_EQ(cache.name("192.0.2.10", program(neighbour), now), std::nullopt);
        EXPECT_EQ(cache.name("192.0.2.1", program(path), now), std::nullopt);
    }
}

// Names a resolver learns serve everyone only when it runs as the system runs its service: in
// the service's control group, or as the service's own user. Any user can run the packaged
// program; root or nobody can be anything.
TEST(ScopedDNSCache, OnlyAResolverServiceNamesForEveryone) {
    const Date now{1'800'000'000};
    const std::string dnsmasq = "/usr/sbin/dnsmasq";
    const AppIdentity packaged{"dnsmasq-base", std::nullopt, dnsmasq, true, false};
    constexpr std::uint32_t dnsmasqUser = 112, nobody = 65534;
    const std::map<std::int32_t, std::string> groups = {
        {10, "/system.slice/dnsmasq.service"},
        {11, "/system.slice/NetworkManager.service"},
        {12, "/system.slice/libvirtd.service/dnsmasq"},
        {13, "/user.slice/user-1000.slice/session-2.scope"},
        {14, "/system.slice/dnsmasq.service-other"},
        {15, "/user.slice/user-1000.slice/user@1000.service/app.slice/dnsmasq.service"},
    };
    const ResolverServices services(ResolverServices::debian(),
                                    {.controlGroup = [&](std::int32_t pid) -> std::optional<std::string> {
                                         const auto found = groups.find(pid);
                                         return found == groups.end() ? std::nullopt : std::optional(found->second);
                                     },
                                     .userID = [&](const std::string& user) -> std::optional<std::uint32_t> {
                                         if (user == "dnsmasq") return dnsmasqUser;
                                         if (user == "unbound")
                                             return nobody;  // a user shared with others counts for no service
                                         return std::nullopt;
                                     }});
    struct Case {
        const char* what;
        AppIdentity learner;
        std::int32_t pid;
        std::optional<std::uint32_t> uid;
        bool shared;
    };
    const Case cases[] = {
        {"its own service", packaged, 10, 0, true},
        {"a service that starts it", packaged, 11, nobody, true},
        {"inside such a service's group", packaged, 12, 0, true},
        {"its own user", packaged, 13, dnsmasqUser, true},
        {"root in a session", packaged, 13, 0, false},
        {"nobody", packaged, 13, nobody, false},
        {"an ordinary user", packaged, 13, 1000, false},
        {"no group and no user known", packaged, 99, std::nullopt, false},
        {"a group named like its service", packaged, 14, 0, false},
        {"a user's own unit of that name", packaged, 15, 1000, false},
        {"a modified copy in its service", AppIdentity{std::nullopt, std::nullopt, dnsmasq, false, true}, 10, 0, false},
        {"an unpackaged file at its path", program(dnsmasq), 10, 0, false},
        {"another packaged program in its service", AppIdentity{"curl", std::nullopt, "/usr/bin/curl", true, false}, 10,
         dnsmasqUser, false},
        {"unbound as nobody", AppIdentity{"unbound", std::nullopt, "/usr/sbin/unbound", true, false}, 13, nobody,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedDNSCache cache(100, 600, services);
        cache.insert(c.learner, c.pid, c.uid, {{"192.0.2.10", "allowed.example", 60}}, now);
        EXPECT_EQ(cache.name("192.0.2.10", program("/usr/bin/other"), now),
                  c.shared ? std::optional<std::string>("allowed.example") : std::nullopt);
        EXPECT_EQ(cache.name("192.0.2.10", c.learner, now), "allowed.example");
    }
}

}  // namespace
}  // namespace tolva
