#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "risk/FrameworkRef.h"

namespace tolva {

// Looks at the question name of an outbound DNS query for data packed into its labels (DNS
// tunnelling) and for names made by an algorithm (DGA). Only tunnelling leads to a block.
struct DNSQueryAnalyzer {
    struct Signal {
        std::string id;    // "tunnel" or "dga"
        std::string text;  // the localized sentence shown to the user
        std::vector<FrameworkRef> refs;

        friend bool operator==(const Signal&, const Signal&) = default;
    };

    // The signals of one query name, "tunnel" first; empty when neither applies.
    static std::vector<Signal> analyze(std::string_view name);

    // The question name of the DNS message that starts at the first byte (a UDP payload), or
    // nothing when there is no readable question.
    static std::optional<std::string> queryName(std::span<const std::uint8_t> bytes);
    // The question names of the messages of a TCP DNS stream (each after its 16-bit length), in
    // order; a message cut off by the end of the bytes still gives its name when that is there.
    static std::vector<std::string> streamQueryNames(std::span<const std::uint8_t> bytes);
};

}  // namespace tolva
