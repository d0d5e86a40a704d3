/*
 * Turns the bytes of a DNS response into pairs of address and question name. parse checks the
 * header, reads the questions, then walks the answer records once, collecting addresses and
 * growing the set of names reached through CNAMEs; only after the walk does it match the two. It
 * keeps its place in the message through the end offset that readName returns with each name. For
 * TCP, parseStream cuts the stream with framedMessages and runs parse on each piece.
 */
#include "inspection/DNSParser.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "foundation/ByteReader.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "net/IPAddress.h"

namespace tolva {
namespace {

constexpr std::size_t maximumNameLength = 255;
constexpr int maximumPointerJumps = 16;
constexpr std::uint16_t maximumQuestions = 4;
constexpr std::uint16_t maximumAnswers = 256;

constexpr std::uint16_t typeA = 1;
constexpr std::uint16_t typeCNAME = 5;
constexpr std::uint16_t typeAAAA = 28;

// RFC 2181 section 8: a time to live with the top bit set is treated as zero.
std::uint32_t sanitizedTTL(std::uint32_t ttl) { return (ttl & 0x8000'0000u) != 0 ? 0 : ttl; }

struct AddressRecord {
    std::string owner;
    std::string ip;
    std::uint32_t ttl;
};

// The data length must fit the type exactly. Any other record gives nothing, which lets parse
// treat it as a possible CNAME or step over it.
std::optional<std::string> addressText(std::uint16_t type, std::span<const std::uint8_t> data) {
    if (type == typeA && data.size() == 4) return IPAddress::v4({data[0], data[1], data[2], data[3]}).description();
    if (type == typeAAAA && data.size() == 16) return IPAddress::unmapped(data.first<16>()).description();
    return std::nullopt;
}

}  // namespace

// Follows labels and compression pointers until a zero byte. With "www" written at offset 40 and
// the pointer C0 0C behind it at 44, reading goes on at 12, while `next` is 46, just after the
// pointer.
std::optional<DNSParser::Name> DNSParser::readName(std::span<const std::uint8_t> message, std::size_t offset) {
    std::string text;
    std::size_t total = 0;
    int jumps = 0;
    std::optional<std::size_t> afterFirstPointer;
    std::size_t position = offset;
    while (true) {
        if (position >= message.size()) return std::nullopt;
        const std::uint8_t length = message[position];
        if (length == 0) break;
        if (length < 64) {
            // position is below size() here, so the subtraction cannot wrap.
            if (message.size() - position - 1 < length) return std::nullopt;
            // Counts each label with its length byte: "example.com" comes to 8 + 4 = 12. The sum
            // runs on across pointers, so compression cannot stretch a name past the limit.
            total += length + 1u;
            if (total > maximumNameLength) return std::nullopt;
            const auto label = message.subspan(position + 1, length);
            if (total > length + 1u) text.push_back('.');  // not the first label
            // Label bytes may be anything, so they are repaired to valid UTF-8 before the case is
            // folded.
            text += unicode::lowercased(
                unicode::repairingUTF8(std::string_view(reinterpret_cast<const char*>(label.data()), label.size())));
            position += 1u + length;
        } else if ((length & 0xC0) == 0xC0) {
            if (position + 1 >= message.size() || ++jumps > maximumPointerJumps) return std::nullopt;
            // The mask removes the two marker bits: C0 0C becomes 12, the first byte after the
            // header.
            const std::size_t target = bigEndian(message.subspan(position, 2)) & 0x3FFF;
            if (target >= position) return std::nullopt;  // only backwards, so no loop is possible
            // Only the first pointer ends the name where it is written; later ones lie inside the
            // text jumped to.
            if (!afterFirstPointer) afterFirstPointer = position + 2;
            position = target;
        } else {
            return std::nullopt;  // 01 and 10 label types are not in use
        }
    }
    return Name{std::move(text), afterFirstPointer.value_or(position + 1)};
}

std::vector<DNSParser::Mapping> DNSParser::parse(std::span<const std::uint8_t> message) {
    if (message.size() < headerLength) return {};
    // The top bit of byte 2 marks a response; the low four bits of byte 3 are the response code, 0
    // for no error.
    const bool isResponse = (message[2] & 0x80) != 0;
    const std::uint8_t responseCode = message[3] & 0x0F;
    if (!isResponse || responseCode != 0) return {};
    ByteReader header(message, 4);
    // The length check above covers the whole header, so both reads succeed and may be
    // dereferenced.
    const std::uint16_t questions = *header.u16();
    const std::uint16_t answers = *header.u16();
    if (questions < 1 || questions > maximumQuestions || answers > maximumAnswers) return {};

    std::string questionName;
    std::size_t offset = headerLength;
    for (std::uint16_t i = 0; i < questions; ++i) {
        const auto name = readName(message, offset);
        // readName returns a `next` of at most size(), so this subtraction cannot wrap.
        if (!name || message.size() - name->next < 4) return {};
        // Further questions are read only to find where the answers begin.
        if (i == 0) questionName = name->text;
        offset = name->next + 4;  // type and class
    }
    // A name with a control character is no host name: it must reach no card, rule or file, and
    // the flows to these addresses keep their addresses.
    if (questionName.empty() || text::containsControlCharacter(questionName)) return {};

    // A CNAME extends the chain only for records after it; addresses match the final chain.
    std::unordered_set<std::string> chain{questionName};
    // Held back until all records are read: an address of b.example that stands before the CNAME
    // from a.example to b.example still counts.
    std::vector<AddressRecord> addresses;
    for (std::uint16_t i = 0; i < answers; ++i) {
        const auto owner = readName(message, offset);
        if (!owner) break;
        ByteReader record(message, owner->next);
        const auto type = record.u16();
        record.skip(2);  // class, not looked at
        const auto ttl = record.u32();
        const auto dataLength = record.u16();
        if (!type || !ttl || !dataLength) break;
        const std::size_t dataOffset = record.offset();
        const auto data = record.take(*dataLength);
        if (!data) break;
        // Moves on by the declared length before the type is looked at, so records of other types
        // are stepped over.
        offset = record.offset();

        if (auto ip = addressText(*type, *data)) {
            addresses.push_back({owner->text, std::move(*ip), sanitizedTTL(*ttl)});
        } else if (*type == typeCNAME && chain.contains(owner->text)) {
            // Read from the whole message, not from `data`, because the target may hold a pointer
            // to earlier bytes.
            if (auto target = readName(message, dataOffset)) chain.insert(std::move(target->text));
        }
    }

    std::vector<Mapping> mappings;
    for (auto& address : addresses) {
        // The mapping carries the name that was asked for, not the CNAME target that owns the
        // address.
        if (chain.contains(address.owner)) mappings.push_back({std::move(address.ip), questionName, address.ttl});
    }
    return mappings;
}

std::vector<DNSParser::Mapping> DNSParser::parseStream(std::span<const std::uint8_t> stream) {
    std::vector<Mapping> mappings;
    for (const auto message : framedMessages(stream, CutMessage::leaveOut)) {
        auto found = parse(message);
        mappings.insert(mappings.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return mappings;
}

// The spans point into `stream` and are valid only as long as its bytes. A single byte left at the
// end is too short for a length and is ignored.
std::vector<std::span<const std::uint8_t>> DNSParser::framedMessages(std::span<const std::uint8_t> stream,
                                                                     CutMessage cut) {
    std::vector<std::span<const std::uint8_t>> messages;
    ByteReader reader(stream);
    while (reader.remaining() >= 2) {
        const std::uint16_t length = *reader.u16();
        if (length == 0) break;
        if (const auto message = reader.take(length)) {
            messages.push_back(*message);
        } else {
            if (cut == CutMessage::keepWhatThereIs) messages.push_back(*reader.take(reader.remaining()));
            break;
        }
    }
    return messages;
}

}  // namespace tolva
