#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "flow/InspectionNote.h"
#include "foundation/RawValue.h"
#include "inspection/InspectionSettings.h"
#include "net/NetworkTypes.h"

namespace tolva {

// The one decision data inspection makes about the first bytes a flow sends: recognise a TLS
// ClientHello, a plain-HTTP request or a DNS query, note what was seen, and say whether the flow
// must be blocked. Pure functions; carrying a block out is the caller's business.
struct InspectionPolicy {
    enum class Block { plaintextSecret, threatSNI, dnsTunnel };

    struct Verdict {
        std::optional<Block> block;  // absent: the flow may pass
        InspectionNote note;         // its blockedReason is the block's reason, or absent

        friend bool operator==(const Verdict&, const Verdict&) = default;
    };

    // Whether a host name (or one of its parent domains) is a known threat.
    using ThreatTest = std::function<bool(std::string_view host)>;

    // Characters of the request target kept in a note.
    static constexpr std::size_t notedPathLength = 200;

    // `payload`: the peeked chunk; `remoteAddress`: the flow's remote address text; `proto`:
    // the flow's protocol (a DNS stream over TCP frames each message with its length).
    static Verdict decide(std::span<const std::uint8_t> payload, std::string_view remoteAddress,
                          std::uint16_t remotePort, NetProto proto, const InspectionSettings& settings,
                          const ThreatTest& isThreat);

    // `note` with the labels of the sensitive data found in `scanned` (e-mail addresses left out),
    // blocked as plaintextSecret when any is sent to an address outside the local network.
    static Verdict secretsVerdict(std::span<const std::uint8_t> scanned, std::string_view remoteAddress,
                                  InspectionNote note);

    // The user-visible reason of a block.
    static std::string reason(Block block);

    // The request target as a note may keep it: every query value and every piece of sensitive
    // data masked, then cut to `notedPathLength` characters.
    static std::string notedPath(std::string_view path);
};

template <>
inline constexpr auto enumCases<InspectionPolicy::Block> = std::to_array<EnumCase<InspectionPolicy::Block>>({
    {InspectionPolicy::Block::plaintextSecret, "plaintextSecret"},
    {InspectionPolicy::Block::threatSNI, "threatSNI"},
    {InspectionPolicy::Block::dnsTunnel, "dnsTunnel"},
});

}  // namespace tolva
