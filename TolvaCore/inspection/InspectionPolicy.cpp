#include "inspection/InspectionPolicy.h"

#include <algorithm>
#include <set>

#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "inspection/DNSParser.h"
#include "inspection/DNSQueryAnalyzer.h"
#include "inspection/HTTPRequest.h"
#include "inspection/PayloadInspector.h"
#include "inspection/TLSClientHello.h"
#include "net/IPAddress.h"

namespace tolva {
namespace {

using Block = InspectionPolicy::Block;
using Verdict = InspectionPolicy::Verdict;

constexpr std::uint16_t dnsPort = 53;
constexpr std::uint16_t multicastDNSPort = 5353;
// DNS over TLS; some resolvers also answer plain DNS over TCP there.
constexpr std::uint16_t dnsOverTLSPort = 853;
constexpr std::string_view maskedValue = "\u2022\u2022\u2022";

bool isPrivateDestination(std::string_view remoteAddress) {
    const auto address = IPAddress::parse(remoteAddress);
    return address && address->isPrivate();
}

Verdict verdictOf(InspectionNote note, std::optional<Block> block) {
    if (block) note.blockedReason = InspectionPolicy::reason(*block);
    return {block, std::move(note)};
}

std::optional<Verdict> tlsVerdict(std::span<const std::uint8_t> payload, const InspectionPolicy::ThreatTest& isThreat) {
    const auto hello = TLSClientHello::parse(payload);
    if (!hello) return std::nullopt;
    InspectionNote note;
    note.sni = hello->serverName;
    if (!hello->alpn.empty()) note.alpn = hello->alpn.front();
    note.tlsFingerprint = hello->fingerprint();
    const bool threat = hello->serverName && isThreat(*hello->serverName);
    return verdictOf(std::move(note), threat ? std::optional(Block::threatSNI) : std::nullopt);
}

// The labels of the kinds found, e-mail addresses left out, each once, in code-point order.
std::vector<std::string> findingLabels(std::span<const std::uint8_t> bytes) {
    std::set<std::string> labels;  // UTF-8 byte order is code-point order
    for (const auto& finding : PayloadInspector::scan(bytes, PayloadInspector::standardLimit)) {
        if (finding.kind != PayloadInspector::Kind::email) labels.insert(PayloadInspector::label(finding.kind));
    }
    return {labels.begin(), labels.end()};
}

std::optional<Verdict> httpVerdict(std::span<const std::uint8_t> payload, std::string_view remoteAddress,
                                   const InspectionSettings& settings) {
    const auto request = HTTPRequest::parse(payload);
    if (!request) return std::nullopt;
    InspectionNote note;
    note.httpMethod = request->method;
    note.httpHost = request->header("host");
    note.httpPath = InspectionPolicy::notedPath(request->path);
    note.userAgent = request->header("user-agent");
    if (!settings.plaintextDLP) return verdictOf(std::move(note), std::nullopt);

    std::vector<std::uint8_t> scanned = request->body;
    scanned.insert(scanned.end(), request->path.begin(), request->path.end());
    return InspectionPolicy::secretsVerdict(scanned, remoteAddress, std::move(note));
}

// The question names of the DNS queries in `payload`, the root left out. On the DNS-over-TLS
// port only whole messages count, so that a ClientHello is never read as a cut DNS message.
std::vector<std::string> dnsQueryNames(std::span<const std::uint8_t> payload, std::uint16_t remotePort,
                                       NetProto proto) {
    std::vector<std::string> names;
    if (remotePort == dnsOverTLSPort) {
        if (proto != NetProto::tcp) return names;
        for (const auto message : DNSParser::framedMessages(payload, DNSParser::CutMessage::leaveOut)) {
            if (auto name = DNSQueryAnalyzer::queryName(message)) names.push_back(std::move(*name));
        }
    } else if (proto == NetProto::tcp) {
        // Over TCP every message follows its 16-bit length, and one chunk may hold several.
        names = DNSQueryAnalyzer::streamQueryNames(payload);
    } else if (auto name = DNSQueryAnalyzer::queryName(payload)) {
        names.push_back(std::move(*name));
    }
    std::erase(names, std::string());  // the root is no name worth noting
    return names;
}

Verdict dnsVerdict(const std::vector<std::string>& names, const InspectionSettings& settings) {
    InspectionNote note;
    note.dnsQuery = names.front();
    const bool tunnels =
        settings.dnsTunneling && std::ranges::any_of(names, [](const std::string& name) {
            return std::ranges::any_of(DNSQueryAnalyzer::analyze(name),
                                       [](const DNSQueryAnalyzer::Signal& signal) { return signal.id == "tunnel"; });
        });
    return verdictOf(std::move(note), tunnels ? std::optional(Block::dnsTunnel) : std::nullopt);
}

// The DNS reading's note with the hello's fields; the hello's block, when it has one, goes first.
Verdict bothReadings(Verdict dns, Verdict tls) {
    InspectionNote note = std::move(dns.note);
    note.sni = std::move(tls.note.sni);
    note.alpn = std::move(tls.note.alpn);
    note.tlsFingerprint = std::move(tls.note.tlsFingerprint);
    note.blockedReason.reset();
    return verdictOf(std::move(note), tls.block ? tls.block : dns.block);
}

bool isDNSPort(std::uint16_t port) { return port == dnsPort || port == multicastDNSPort || port == dnsOverTLSPort; }

// Query values leave the flow in clear text but must not be kept: they often hold tokens.
std::string maskingQueryValues(std::string_view path) {
    const std::size_t question = path.find('?');
    if (question == std::string_view::npos) return std::string(path);
    std::vector<std::string> items;
    for (const auto& item : text::splitKeepingEmpty(path.substr(question + 1), '&')) {
        const std::size_t equals = item.find('=');
        if (item.empty()) {
            items.push_back(item);
        } else if (equals == std::string::npos) {
            items.emplace_back(maskedValue);
        } else {
            items.push_back(item.substr(0, equals + 1) + (equals + 1 < item.size() ? std::string(maskedValue) : ""));
        }
    }
    return std::string(path.substr(0, question + 1)) + text::joined(items, "&");
}

}  // namespace

Verdict InspectionPolicy::decide(std::span<const std::uint8_t> payload, std::string_view remoteAddress,
                                 std::uint16_t remotePort, NetProto proto, const InspectionSettings& settings,
                                 const ThreatTest& isThreat) {
    auto tls = settings.tlsHandshake ? tlsVerdict(payload, isThreat) : std::nullopt;
    // Bytes can read both ways: a tunnelling tool picks a query id that starts like a TLS record,
    // a client picks a hello's random bytes that read as a question. On the DNS ports the DNS
    // reading stands, and a hello that names a server is checked as well.
    if (isDNSPort(remotePort)) {
        if (const auto names = dnsQueryNames(payload, remotePort, proto); !names.empty()) {
            auto dns = dnsVerdict(names, settings);
            return tls && tls->note.sni ? bothReadings(std::move(dns), std::move(*tls)) : dns;
        }
    }
    if (tls) return std::move(*tls);
    if (auto verdict = httpVerdict(payload, remoteAddress, settings)) return std::move(*verdict);
    return {};
}

Verdict InspectionPolicy::secretsVerdict(std::span<const std::uint8_t> scanned, std::string_view remoteAddress,
                                         InspectionNote note) {
    note.findings = findingLabels(scanned);
    const bool leaks = !note.findings.empty() && !isPrivateDestination(remoteAddress);
    return verdictOf(std::move(note), leaks ? std::optional(Block::plaintextSecret) : std::nullopt);
}

std::string InspectionPolicy::reason(Block block) {
    switch (block) {
        case Block::plaintextSecret: return localized("Sensitive data sent unencrypted");
        case Block::threatSNI: return localized("TLS server name is a known threat");
        case Block::dnsTunnel: return localized("DNS query carries hidden data");
    }
    return {};
}

std::string InspectionPolicy::notedPath(std::string_view path) {
    const std::string masked = PayloadInspector::redacted(maskingQueryValues(path));
    const auto characters = unicode::characters(masked);
    if (characters.size() <= notedPathLength) return masked;
    const auto& last = characters[notedPathLength - 1];
    return masked.substr(0, static_cast<std::size_t>(last.data() + last.size() - masked.data()));
}

}  // namespace tolva
