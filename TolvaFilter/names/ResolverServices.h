#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "identity/AppIdentity.h"

namespace tolva {

// The machine's resolver services, whose DNS answers may name addresses for every program. Any
// user can start a resolver's program with a server of their choosing, so the program alone
// proves nothing: a resolver is trusted only as the system runs it, inside its service's
// control group or as the user the service has to itself, and only while it runs that
// program, packaged and unmodified.
class ResolverServices {
public:
    struct Service {
        std::string program;             // the executable's path
        std::vector<std::string> units;  // the service manager's units that run it
        std::vector<std::string> users;  // the users it runs as, its own
    };
    // How processes and users are looked up: the control group a process runs in (its cgroup v2
    // path), and the id of a user by name. Nothing when either is unknown.
    struct Lookups {
        std::function<std::optional<std::string>(std::int32_t pid)> controlGroup;
        std::function<std::optional<std::uint32_t>(const std::string& user)> userID;

        // /proc/<pid>/cgroup and the system's user database.
        static Lookups system();
    };

    // The resolvers of a Debian machine: systemd-resolved, dnsmasq (its own service, and the
    // caches NetworkManager and libvirt start), unbound and BIND.
    static std::vector<Service> debian();

    // No service: no answer names addresses for everyone.
    ResolverServices() = default;
    // The services' users are looked up here, once.
    explicit ResolverServices(std::vector<Service> services, Lookups lookups = Lookups::system());

    // Whether the process `pid`, running `app` as `uid`, is one of the services.
    bool runs(const AppIdentity& app, std::int32_t pid, std::optional<std::uint32_t> uid) const;

private:
    struct Known {
        std::string program;
        std::vector<std::string> units;
        std::vector<std::uint32_t> uids;
    };

    std::vector<Known> services_;
    std::function<std::optional<std::string>(std::int32_t pid)> controlGroup_;
};

}  // namespace tolva
