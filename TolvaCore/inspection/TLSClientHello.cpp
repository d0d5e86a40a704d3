#include "inspection/TLSClientHello.h"

#include <algorithm>
#include <array>
#include <string_view>

#include <fmt/format.h>

#include "foundation/ByteReader.h"
#include "foundation/SHA256.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

constexpr std::uint8_t handshakeRecord = 22;
constexpr std::uint8_t clientHelloMessage = 1;
constexpr std::size_t recordHeaderLength = 5;
constexpr std::size_t handshakeHeaderLength = 4;
constexpr std::size_t handshakeBodyOffset = recordHeaderLength + handshakeHeaderLength;
constexpr std::size_t randomLength = 32;

// A hello split over several records is joined, in as many pieces as the client cut it into, up
// to this length; a longer one is left unread like any incomplete hello.
constexpr std::size_t maxJoinedHelloLength = 16 * 1024;
// Empty records in a row that a server passes over (OpenSSL's bound); past them it gives up.
constexpr std::size_t maxEmptyRecords = 32;

constexpr std::uint16_t serverNameExtension = 0;
constexpr std::uint16_t alpnExtension = 16;
constexpr std::uint16_t supportedVersionsExtension = 43;

std::string textOf(std::span<const std::uint8_t> bytes) {
    return unicode::repairingUTF8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void readServerName(std::span<const std::uint8_t> body, TLSClientHello& hello) {
    // list length (2, not checked), name type (1, 0 = host name), name length (2), name
    ByteReader reader(body, 2);
    const auto type = reader.u8();
    const auto length = reader.u16();
    if (!type || *type != 0 || !length) return;
    if (const auto name = reader.take(*length)) hello.serverName = unicode::lowercased(textOf(*name));
}

void readALPN(std::span<const std::uint8_t> body, TLSClientHello& hello) {
    ByteReader reader(body);
    reader.skip(2);  // list length, not checked
    while (reader.remaining() > 0) {
        const std::uint8_t length = *reader.u8();
        if (length == 0) return;
        const auto name = reader.take(length);
        if (!name) return;
        hello.alpn.push_back(textOf(*name));
    }
}

void readSupportedVersions(std::span<const std::uint8_t> body, TLSClientHello& hello) {
    if (body.empty()) return;
    ByteReader reader(body, 1);
    for (std::size_t entry = 0; entry < body[0] / 2u; ++entry) {
        const auto version = reader.u16();
        if (!version) return;
        hello.supportedVersions.push_back(*version);
    }
}

// An extensions block whose own length runs past the end leaves the extension-derived fields
// empty; an extension running past the block makes the whole message unreadable (false).
bool readExtensions(ByteReader& reader, TLSClientHello& hello) {
    const auto blockLength = reader.u16();
    if (!blockLength) return true;
    const auto block = reader.take(*blockLength);
    if (!block) return true;
    ByteReader extensions(*block);
    while (extensions.remaining() >= 4) {
        const std::uint16_t type = *extensions.u16();
        const std::uint16_t length = *extensions.u16();
        const auto body = extensions.take(length);
        if (!body) return false;
        hello.extensions.push_back(type);
        switch (type) {
            case serverNameExtension: readServerName(*body, hello); break;
            case alpnExtension: readALPN(*body, hello); break;
            case supportedVersionsExtension: readSupportedVersions(*body, hello); break;
            default: break;
        }
    }
    return true;
}

bool isGREASE(std::uint16_t value) { return (value & 0x0F0F) == 0x0A0A && (value >> 8) == (value & 0xFF); }

std::vector<std::uint16_t> withoutGREASE(const std::vector<std::uint16_t>& values) {
    std::vector<std::uint16_t> kept;
    std::ranges::copy_if(values, std::back_inserter(kept), [](std::uint16_t v) { return !isGREASE(v); });
    return kept;
}

std::string_view versionCode(std::uint16_t version) {
    switch (version) {
        case 0x0301: return "10";
        case 0x0302: return "11";
        case 0x0303: return "12";
        case 0x0304: return "13";
        default: return "00";
    }
}

// The first and the last character of the first protocol, case kept ("h2" gives "h2",
// "http/1.1" gives "h1"); "00" when there is none.
std::string alpnCode(const std::vector<std::string>& alpn) {
    if (alpn.empty() || alpn.front().empty()) return "00";
    const std::string& text = alpn.front();  // valid UTF-8: it was repaired when read
    const auto isLeadByte = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80; };
    std::size_t firstEnd = 1;
    while (firstEnd < text.size() && !isLeadByte(firstEnd)) ++firstEnd;
    std::size_t lastStart = text.size() - 1;
    while (lastStart > 0 && !isLeadByte(lastStart)) --lastStart;
    return text.substr(0, firstEnd) + text.substr(lastStart);
}

std::string listHash(std::vector<std::uint16_t> values) {
    std::ranges::sort(values);
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) joined.push_back(',');
        joined += fmt::format("{:04x}", values[i]);
    }
    return SHA256::hexDigest(joined).substr(0, 12);
}

std::size_t u24At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (std::size_t{bytes[offset]} << 16) | (std::size_t{bytes[offset + 1]} << 8) | bytes[offset + 2];
}

// Whether the first record holds only part of the handshake message: a server reads what
// follows it as further records, and so does this parser.
bool isSplitOverRecords(std::span<const std::uint8_t> bytes) {
    const std::size_t firstRecordLength = (std::size_t{bytes[3]} << 8) | bytes[4];
    return firstRecordLength < handshakeHeaderLength || firstRecordLength < handshakeHeaderLength + u24At(bytes, 6);
}

enum class HelloRecords {
    complete,    // the records hold the whole hello
    incomplete,  // they begin one and the bytes end before it does
    other,       // they hold something else, or a hello longer than a server joins
};

// Reads the handshake records at the start of `bytes` the way a server joins them, appending the
// handshake message they carry to `message` when one is given. The message's own header (its
// type and length) is read from the joined bytes, never from where it would stand in one record.
// Empty records carry nothing and are passed over, as a server passes over a few in a row.
HelloRecords joinHelloRecords(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>* message) {
    std::array<std::uint8_t, handshakeHeaderLength> header{};
    std::size_t gathered = 0;
    std::size_t emptyInARow = 0;
    ByteReader reader(bytes);
    while (true) {
        if (reader.remaining() < recordHeaderLength) {
            return reader.remaining() == 0 || bytes[reader.offset()] == handshakeRecord ? HelloRecords::incomplete
                                                                                        : HelloRecords::other;
        }
        const auto type = *reader.u8();
        reader.skip(2);  // the record's version is not checked
        const auto length = *reader.u16();
        if (type != handshakeRecord) return HelloRecords::other;
        if (length == 0) {
            if (++emptyInARow > maxEmptyRecords) return HelloRecords::other;
            continue;
        }
        emptyInARow = 0;
        const auto fragment = *reader.take(std::min<std::size_t>(length, reader.remaining()));
        for (std::size_t i = 0; i < fragment.size() && gathered + i < header.size(); ++i)
            header[gathered + i] = fragment[i];
        gathered += fragment.size();
        if (message) message->insert(message->end(), fragment.begin(), fragment.end());
        if (gathered > 0 && header[0] != clientHelloMessage) return HelloRecords::other;
        if (gathered >= handshakeHeaderLength) {
            const std::size_t helloLength = u24At(header, 1);
            if (helloLength > maxJoinedHelloLength) return HelloRecords::other;
            if (gathered >= handshakeHeaderLength + helloLength) return HelloRecords::complete;
        }
        if (fragment.size() < length) return HelloRecords::incomplete;  // the bytes end inside this record
    }
}

// Reads the hello of one handshake record; its length is not a bound, the end of the bytes is.
std::optional<TLSClientHello> parseRecord(std::span<const std::uint8_t> bytes) {
    const std::size_t handshakeLength = u24At(bytes, 6);
    const std::size_t available = bytes.size() - handshakeBodyOffset;
    if (available < handshakeLength || available < 2) return std::nullopt;

    ByteReader reader(bytes, handshakeBodyOffset);
    TLSClientHello hello;
    hello.legacyVersion = *reader.u16();
    if (!reader.skip(randomLength)) return std::nullopt;

    const auto sessionIDLength = reader.u8();
    if (!sessionIDLength || !reader.skip(*sessionIDLength)) return std::nullopt;

    const auto cipherSuitesLength = reader.u16();
    if (!cipherSuitesLength || *cipherSuitesLength % 2 != 0) return std::nullopt;
    const auto cipherSuites = reader.take(*cipherSuitesLength);
    if (!cipherSuites) return std::nullopt;
    ByteReader suites(*cipherSuites);
    while (const auto suite = suites.u16()) hello.cipherSuites.push_back(*suite);

    const auto compressionLength = reader.u8();
    if (!compressionLength || !reader.skip(*compressionLength)) return std::nullopt;

    if (!readExtensions(reader, hello)) return std::nullopt;
    return hello;
}

}  // namespace

bool TLSClientHello::isIncompleteStart(std::span<const std::uint8_t> bytes) {
    return !bytes.empty() && joinHelloRecords(bytes, nullptr) == HelloRecords::incomplete;
}

std::optional<TLSClientHello> TLSClientHello::parse(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < handshakeBodyOffset || bytes[0] != handshakeRecord) return std::nullopt;
    if (!isSplitOverRecords(bytes)) {
        return bytes[5] == clientHelloMessage ? parseRecord(bytes) : std::nullopt;
    }
    std::vector<std::uint8_t> joined(bytes.begin(), bytes.begin() + recordHeaderLength);
    if (joinHelloRecords(bytes, &joined) != HelloRecords::complete) return std::nullopt;
    return parseRecord(joined);
}

std::string TLSClientHello::fingerprint() const {
    const auto versions = withoutGREASE(supportedVersions);
    const std::uint16_t version = versions.empty() ? legacyVersion : std::ranges::max(versions);
    const auto ciphers = withoutGREASE(cipherSuites);
    const auto extensionTypes = withoutGREASE(extensions);
    std::vector<std::uint16_t> hashedExtensions;
    std::ranges::copy_if(extensionTypes, std::back_inserter(hashedExtensions),
                         [](std::uint16_t type) { return type != serverNameExtension && type != alpnExtension; });

    return fmt::format("t{}{}{:02}{:02}{}_{}_{}", versionCode(version), serverName ? "d" : "i",
                       std::min<std::size_t>(ciphers.size(), 99), std::min<std::size_t>(extensionTypes.size(), 99),
                       alpnCode(alpn), listHash(ciphers), listHash(hashedExtensions));
}

}  // namespace tolva
