#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tolva::platform {

// The kernel's IPv4 neighbour cache, as text in the arp tool's numeric listing
// ("? (192.168.1.20) at 00:1b:2c:0d:0e:0f [ether] on eth0"), which ARPTable::parse reads. Two
// sources give the same lines: the kernel's own table and the arp tool of net-tools.
class NeighbourCache {
public:
    static constexpr const char* kernelTable = "/proc/net/arp";
    static constexpr std::chrono::seconds toolTimeout{5};

    // The kernel's table rewritten line by line; an entry not yet resolved (no complete flag)
    // reads "<incomplete>" as the tool prints it.
    static std::expected<std::string, std::error_code> readKernelTable(const std::filesystem::path& file = kernelTable);
    static std::string listingFromKernelTable(std::string_view table);

    // The standard output of "/usr/sbin/arp -an", or of `command` when given. A tool that does not
    // finish within `timeout` is killed and counts as failed, as does one that exits with an error.
    static std::expected<std::string, std::error_code> runArpTool(
        const std::vector<std::string>& command = {"/usr/sbin/arp", "-an"},
        std::chrono::milliseconds timeout = toolTimeout);
};

}  // namespace tolva::platform
