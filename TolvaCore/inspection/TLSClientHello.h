#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolva {

// What a TLS client announces in clear text in its first message: the server it wants, the
// application protocols, versions, cipher suites and extensions it offers. GREASE values stay in
// the lists; only the fingerprint leaves them out.
struct TLSClientHello {
    std::optional<std::string> serverName;  // lower case
    std::vector<std::string> alpn;          // in the client's order
    std::vector<std::uint16_t> supportedVersions;
    std::vector<std::uint16_t> cipherSuites;
    std::vector<std::uint16_t> extensions;  // every extension type, in order of appearance
    std::uint16_t legacyVersion = 0;

    // Reads a ClientHello from the first bytes of a TCP stream, joined from the handshake records
    // the client split it into, however many (16 KiB of hello at most), passing over empty ones as
    // a server does. Nothing when the bytes are not a complete ClientHello (one that does not fit
    // in `bytes` is not read). Never reads past the end of `bytes`.
    static std::optional<TLSClientHello> parse(std::span<const std::uint8_t> bytes);
    // Whether `bytes` begin a ClientHello (in one record or several) and end before it does: a
    // reader of a stream waits for more before it parses. False for whole hellos, for other
    // messages and for hellos longer than the parser joins.
    static bool isIncompleteStart(std::span<const std::uint8_t> bytes);

    // A short text that is stable for one TLS library and differs between libraries:
    // 10 characters, "_", 12 hexadecimal digits, "_", 12 hexadecimal digits.
    std::string fingerprint() const;

    friend bool operator==(const TLSClientHello&, const TLSClientHello&) = default;
};

}  // namespace tolva
