#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolva {

// Reads DNS responses (RFC 1035 wire format) into address-to-name mappings. Malformed input ends
// parsing quietly with what was found so far; pointers must go backwards and names are bounded,
// so no input loops.
struct DNSParser {
    static constexpr std::size_t headerLength = 12;

    struct Mapping {
        std::string ip;    // IPv4 dotted text (also for IPv4-mapped IPv6 answers) or IPv6 text
        std::string name;  // the question's name: lower case, no trailing dot
        std::uint32_t ttl;

        friend bool operator==(const Mapping&, const Mapping&) = default;
    };

    struct Name {
        std::string text;  // lower-case labels joined by "."; the root is the empty text
        std::size_t next;  // the offset just after the name where it is written
    };

    // The addresses that answer the question of one message (a UDP payload), each mapped to the
    // question's name, following CNAME chains written in order.
    static std::vector<Mapping> parse(std::span<const std::uint8_t> message);
    // The same for a TCP stream of messages, each after its 16-bit big-endian length; a message
    // cut off at the end of the bytes is left out.
    static std::vector<Mapping> parseStream(std::span<const std::uint8_t> stream);
    // The (possibly compressed) name at `offset` of `message`, or nothing when it cannot be read.
    static std::optional<Name> readName(std::span<const std::uint8_t> message, std::size_t offset);

    // What to do with the last message of a TCP stream when the bytes end inside it.
    enum class CutMessage { leaveOut, keepWhatThereIs };
    // The messages of a TCP DNS stream without their 16-bit length prefixes, in order; the
    // framing ends at a zero length.
    static std::vector<std::span<const std::uint8_t>> framedMessages(std::span<const std::uint8_t> stream,
                                                                     CutMessage cut);
};

}  // namespace tolva
