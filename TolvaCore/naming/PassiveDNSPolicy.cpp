/*
 * Filters host names by port and by the shape of their text before they are kept for an address,
 * and separately recognises a relay's hosts by prefix and suffix.
 */
#include "naming/PassiveDNSPolicy.h"

#include "hosts/HostInput.h"
#include "naming/ConnectionFilter.h"
#include "net/IPAddress.h"

namespace tolva::PassiveDNSPolicy {
namespace {

// The relay's egress hosts live in the vendor's DNS zone for them and under its cloud domain.
constexpr std::string_view relayDomainSuffixes[] = {".apple-dns.net", ".icloud.com"};

}  // namespace

bool shouldKeep(std::string_view host, std::uint16_t port) {
    if (ConnectionFilter::isDNSPort(port)) return false;
    if (IPAddress::parse(host)) return false;
    std::string storage;
    const std::string_view name = HostInput::normalizedHost(host, storage);
    // A name without a dot is a single label, such as "printer".
    if (name.find('.') == std::string_view::npos) return false;
    // "_http._tcp.example.com" holds "._" before "tcp", so it is dropped.
    if (name.find("._") != std::string_view::npos) return false;
    return !name.ends_with(".arpa") && !name.ends_with(".local");
}

std::optional<std::string> privateRelayName(const std::optional<std::string>& host) {
    if (!host) return std::nullopt;
    const std::string name = HostInput::normalizedHost(*host);
    if (!name.starts_with("mask")) return std::nullopt;
    for (const std::string_view suffix : relayDomainSuffixes) {
        if (name.ends_with(suffix)) return "iCloud Private Relay";
    }
    return std::nullopt;
}

}  // namespace tolva::PassiveDNSPolicy
