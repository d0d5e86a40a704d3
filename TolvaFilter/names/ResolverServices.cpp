/*
 * Tells whether a running process is one of the machine's resolver services. The constructor turns
 * each service's user names into ids once, so a user added later stays unknown to the object.
 * `runs` then checks what is known of the program, its path, and last the user id or the control
 * group. The group is looked up anew in each call that gets that far.
 */
#include "names/ResolverServices.h"

#include <pwd.h>

#include <algorithm>
#include <filesystem>

#include "KernelFiles.h"

namespace tolva {
namespace {

constexpr std::uint32_t nobody = 65534;

// The cgroup v2 path in the text of /proc/<pid>/cgroup: its "0::" line.
std::optional<std::string> unifiedGroup(std::string_view text) {
    constexpr std::string_view unified = "0::";
    // A last line without a newline is read too: `find` then gives `npos`, which `min` cuts to the
    // text's size, and the next start lies past the end. From "0::/system.slice/unbound.service"
    // comes "/system.slice/unbound.service".
    for (std::size_t start = 0; start < text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        const auto line = text.substr(start, end - start);
        if (line.starts_with(unified)) return std::string(line.substr(unified.size()));
        start = end + 1;
    }
    return std::nullopt;
}

// A unit's control group, or one inside it (a service's own sub-groups); only system services,
// whose groups no user may move a process into.
bool isInsideUnit(std::string_view group, std::string_view unit) {
    constexpr std::string_view systemSlice = "/system.slice/";
    if (!group.starts_with(systemSlice)) return false;
    group.remove_prefix(systemSlice.size());
    // The unit's name must end where the group's part ends: for "named.service", "named.service/a"
    // matches and "named.service2" does not.
    return group.starts_with(unit) && (group.size() == unit.size() || group[unit.size()] == '/');
}

}  // namespace

ResolverServices::Lookups ResolverServices::Lookups::system() {
    return {
        .controlGroup = [](std::int32_t pid) -> std::optional<std::string> {
            if (pid <= 0) return std::nullopt;
            const auto text = platform::readKernelFile(std::filesystem::path("/proc") / std::to_string(pid) / "cgroup");
            return text ? unifiedGroup(*text) : std::nullopt;
        },
        .userID = [](const std::string& user) -> std::optional<std::uint32_t> {
            passwd entry{};
            passwd* found = nullptr;
            char buffer[4096];
            // An unknown user is no error here: the call returns 0 and leaves `found` null. An
            // entry too long for the buffer is an error, and counts as unknown too.
            if (::getpwnam_r(user.c_str(), &entry, buffer, sizeof buffer, &found) != 0 || !found) return std::nullopt;
            return found->pw_uid;
        },
    };
}

std::vector<ResolverServices::Service> ResolverServices::debian() {
    return {
        {"/usr/lib/systemd/systemd-resolved", {"systemd-resolved.service"}, {"systemd-resolve"}},
        {"/usr/sbin/dnsmasq",
         {"dnsmasq.service", "NetworkManager.service", "libvirtd.service", "virtnetworkd.service"},
         {"dnsmasq", "libvirt-dnsmasq"}},
        {"/usr/sbin/unbound", {"unbound.service"}, {"unbound"}},
        {"/usr/sbin/named", {"named.service", "bind9.service"}, {"bind"}},
    };
}

ResolverServices::ResolverServices(std::vector<Service> services, Lookups lookups)
    : controlGroup_(std::move(lookups.controlGroup)) {
    // Only `controlGroup` has been moved out of `lookups`, so `userID` can still be called; it
    // must be set when a service lists users.
    for (auto& service : services) {
        Known known{std::move(service.program), std::move(service.units), {}};
        for (const auto& user : service.users) {
            // Root and nobody are no service's own: processes of every kind run as them.
            const auto uid = lookups.userID(user);
            if (uid && *uid != 0 && *uid != nobody) known.uids.push_back(*uid);
        }
        services_.push_back(std::move(known));
    }
}

bool ResolverServices::runs(const AppIdentity& app, std::int32_t pid, std::optional<std::uint32_t> uid) const {
    const bool packaged = app.signingID && !app.teamID && app.isPlatformBinary && !app.signatureInvalid;
    if (!packaged) return false;
    const auto service = std::ranges::find(services_, app.path, &Known::program);
    if (service == services_.end()) return false;
    // A matching user id is enough and spares the group's lookup. An unknown or different id does
    // not refuse the process: its group can still match.
    if (uid && std::ranges::find(service->uids, *uid) != service->uids.end()) return true;
    const auto group = controlGroup_ ? controlGroup_(pid) : std::nullopt;
    return group && std::ranges::any_of(service->units, [&](const auto& unit) { return isInsideUnit(*group, unit); });
}

}  // namespace tolva
