/*
 * Picks the IPv4 default gateway out of the kernel's route table text. readDefaultGateway() loads
 * the file and defaultGateway() scans it line by line, keeping the lowest-metric route that is up,
 * goes through a gateway and has destination zero. The winner's number becomes dotted text only at
 * the end.
 */
#include "RouteTable.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "KernelFiles.h"

namespace tolva::platform::RouteTable {
namespace {

// Columns: Iface, Destination, Gateway, Flags, RefCnt, Use, Metric, Mask, MTU, Window, IRTT.
constexpr std::size_t destinationColumn = 1, gatewayColumn = 2, flagsColumn = 3, metricColumn = 6;
constexpr std::size_t columns = 11;
constexpr unsigned routeUp = 0x1, routeViaGateway = 0x2;

std::optional<std::uint32_t> hexadecimal(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole field must be one number: trailing characters, an empty field or a value over 32
    // bits give nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The kernel prints the address's bytes as one number of this machine's byte order: copying the
// number back gives the bytes in network order.
std::string dotted(std::uint32_t printed) {
    // On a little-endian machine 0100A8C0 lies in memory as C0 A8 00 01, which reads 192.168.0.1.
    in_addr address{};
    std::memcpy(&address, &printed, sizeof printed);
    std::array<char, INET_ADDRSTRLEN> text{};
    ::inet_ntop(AF_INET, &address, text.data(), text.size());
    return text.data();
}

}  // namespace

std::optional<std::string> defaultGateway(std::string_view table) {
    std::optional<std::uint32_t> gateway;
    std::uint32_t bestMetric = 0;
    bool header = true;
    for (std::size_t start = 0; start < table.size();) {
        const std::size_t end = std::min(table.find('\n', start), table.size());
        const auto line = table.substr(start, end - start);
        start = end + 1;
        // The first line holds the column titles; the exchange skips it and clears the flag for
        // the rest.
        if (std::exchange(header, false)) continue;
        const auto fields = kernelFileFields(line);
        if (fields.size() < columns) continue;
        const auto destination = hexadecimal(fields[destinationColumn]);
        const auto via = hexadecimal(fields[gatewayColumn]);
        const auto flags = hexadecimal(fields[flagsColumn]);
        const auto metric = parseDecimal<std::uint32_t>(fields[metricColumn]);
        if (!destination || !via || !flags || !metric || *destination != 0) continue;
        if ((*flags & (routeUp | routeViaGateway)) != (routeUp | routeViaGateway)) continue;
        // On equal metrics the earlier line stays. Testing `gateway` first lets the first match in
        // whatever its metric, since bestMetric starts at 0.
        if (gateway && *metric >= bestMetric) continue;
        gateway = *via;
        bestMetric = *metric;
    }
    if (!gateway) return std::nullopt;
    return dotted(*gateway);
}

std::optional<std::string> readDefaultGateway(const std::filesystem::path& file) {
    const auto table = readKernelFile(file);
    if (!table) return std::nullopt;
    return defaultGateway(*table);
}

}  // namespace tolva::platform::RouteTable
