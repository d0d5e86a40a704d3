/*
 * Exercises MMDBReader from two sides: database files on disk are compared with what the
 * mmdblookup command prints, and byte strings put together with the mmdb helpers cover metadata,
 * tree and value encodings one at a time. For the first, `opened` loads a file, `dumped` renders a
 * decoded value in the command's layout, and `oracle` runs the command and evens out its type
 * names, so that two strings can be compared. For the second, the bytes go through
 * MMDBReader::fromBytes and are then looked up by address. A look-up result has two layers, an
 * error outside and an empty optional inside for an address without a record, which is why many
 * checks test both. The comparison needs mmdblookup to be runnable from the shell.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <tuple>

#include "TolvaCore/geo/MMDBBytes.h"
#include "geo/MMDBReader.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

namespace mmdb = testing::mmdb;
using mmdb::operator+;
using Value = MMDBReader::Value;
using ReadError = MMDBReader::ReadError;

std::string databasePath(const std::string& name) { return std::string(TOLVA_TEST_MMDB) + "/" + name; }

// A file that cannot be opened gives an empty vector, not an error, because the stream iterators
// are at their end from the start. A caller that depends on the content has to check the size.
std::vector<std::uint8_t> databaseBytes(const std::string& name) {
    std::ifstream file(databasePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The parse result is dereferenced unchecked, so `text` must be a valid IPv4 or IPv6 literal.
IPAddress address(std::string_view text) { return *IPAddress::parse(text); }

// Throws instead of using ASSERT_TRUE, which works only in functions returning void; GoogleTest
// reports the exception as a failure of the running test. The reader is moved out of the result,
// so the caller owns it.
MMDBReader opened(const std::string& name) {
    auto reader = MMDBReader::open(databasePath(name));
    if (!reader) throw std::runtime_error("cannot open " + name);
    return std::move(*reader);
}

// ---- The reference reader's output, and ours in its layout ----

// What mmdblookup prints for `ip`, with the unsigned types named alike and a uint128 cut to its
// low 64 bits (our reader keeps no more), so that it compares with `dump` below.
std::string oracle(const std::string& file, const std::string& ip) {
    // Both arguments stand in single quotes, so neither may contain one. Standard error is folded
    // into the output because the caller also searches it for the message about a missing entry.
    const std::string command = "mmdblookup --file '" + file + "' --ip '" + ip + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "(mmdblookup did not start)";
    std::string output;
    char buffer[4096];
    // Appends by count, since fread does not end the buffer with a zero byte. A return of 0 ends
    // the loop, at the end of the output or on a read error.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
    // uint128 is left out here because its value is printed in hexadecimal; the loop below
    // rewrites number and type name together.
    output = std::regex_replace(output, std::regex("<uint(16|32|64)>"), "<uint>");
    std::smatch match;
    std::string normalized;
    auto rest = output;
    static const std::regex wide("0x([0-9A-F]{32}) <uint128>");
    // Each round moves the text before a match and the converted number to `normalized`.
    // substr(16) drops the upper 16 of the 32 hex digits, and the remaining 16 always fit
    // std::stoull: digits ending in 0102 after zeros become 258.
    while (std::regex_search(rest, match, wide)) {
        normalized +=
            match.prefix().str() + std::to_string(std::stoull(match[1].str().substr(16), nullptr, 16)) + " <uint>";
        // `match` points into `rest`, so the prefix and the digits have to be read before this
        // assignment replaces the string.
        rest = match.suffix().str();
    }
    // `rest` is what follows the last uint128, or the whole output if there was none.
    return normalized + rest;
}

// Appends `value` to `out` and recurses into containers. A map at indent 2 puts its braces at 2,
// its keys at 4 and its values at 6; an array at indent 2 puts its elements at 4. The result is
// compared as one string, so each space and line break counts.
void dump(const Value& value, int indent, std::string& out) {
    const std::string pad(static_cast<std::size_t>(indent), ' ');
    // Large enough for any finite double under %f: the largest has 309 digits before the point,
    // which with a sign, the point and six decimals makes 317 characters.
    char number[512];
    switch (value.kind()) {
        case Value::Kind::string: out += pad + "\"" + *value.asString() + "\" <utf8_string>\n"; return;
        case Value::Kind::float64:
            std::snprintf(number, sizeof number, "%f", *value.doubleValue());
            out += pad + number + " <double>\n";
            return;
        // A float is read through doubleValue too. Widening to double is exact, so %f prints the
        // float's own value; only the type name differs from the case above.
        case Value::Kind::float32:
            std::snprintf(number, sizeof number, "%f", *value.doubleValue());
            out += pad + number + " <float>\n";
            return;
        // Two upper-case hex digits per byte with nothing between them; an empty value leaves just
        // the padding and the type name.
        case Value::Kind::bytes:
            out += pad;
            for (const auto byte : *value.asBytes()) {
                std::snprintf(number, sizeof number, "%02X", byte);
                out += number;
            }
            out += " <bytes>\n";
            return;
        case Value::Kind::uint: out += pad + std::to_string(*value.asUInt()) + " <uint>\n"; return;
        case Value::Kind::int32: out += pad + std::to_string(*value.asInt32()) + " <int32>\n"; return;
        case Value::Kind::boolean: out += pad + (*value.asBool() ? "true" : "false") + " <boolean>\n"; return;
        case Value::Kind::map:
            out += pad + "{\n";
            // Entries come out in the order asMap yields them, so the comparison also requires
            // that order to be the one mmdblookup prints.
            for (const auto& [key, element] : *value.asMap()) {
                // The space after the colon belongs to the expected layout, although the value
                // starts on the next line.
                out += pad + "  \"" + key + "\": \n";
                dump(element, indent + 4, out);
            }
            out += pad + "}\n";
            return;
        case Value::Kind::array:
            out += pad + "[\n";
            for (const auto& element : *value.asArray()) dump(element, indent + 2, out);
            out += pad + "]\n";
            return;
    }
}

// Frames the dump as the command does, with a line break before and after and the outermost value
// at indent 2. The text for a missing record is this function's own and never equals the command's
// message.
std::string dumped(const std::optional<Value>& value) {
    if (!value) return "(no record)";
    std::string out = "\n";
    dump(*value, 2, out);
    return out + "\n";
}

// ---- Real databases from the MaxMind DB writer, checked against mmdblookup ----

TEST(MMDBReader, DecodesEveryTypeAndRecordSizeAsTheReferenceReaderDoes) {
    const std::vector<std::string> files = {"Types-24.mmdb", "Types-28.mmdb", "Types-32.mmdb", "City-24.mmdb",
                                            "City-28.mmdb",  "City-32.mmdb",  "City-v4.mmdb",  "ASN.mmdb"};
    const std::vector<std::string> ips = {"8.8.8.8",      "8.8.8.255",    "81.2.69.160", "89.160.20.112", "2.2.2.2",
                                          "5.5.5.5",      "6.6.6.6",      "1.1.1.1",     "11.11.11.11",   "12.12.12.12",
                                          "2001:4860::1", "2a03:2880::1", "2a02:2e0::7", "203.0.113.9",   "9.10.11.12"};
    for (const auto& file : files) {
        const auto reader = opened(file);
        for (const auto& ip : ips) {
            const auto parsed = address(ip);
            // IPv6 addresses are skipped for an IPv4 tree; the next test asks for one there and
            // expects no record.
            if (parsed.family() == IPAddress::Family::v6 && reader.ipVersion() != 6) continue;
            const auto value = reader.value(parsed);
            // Checks the outer layer only: a missing record is a valid answer here, and the
            // branches below tell the two apart.
            ASSERT_TRUE(value) << file << " " << ip;
            const std::string expected = oracle(databasePath(file), ip);
            if (*value) {
                EXPECT_EQ(dumped(*value), expected) << file << " " << ip;
            } else {
                // Without a record there is no value to render, so the command must have reported
                // a missing entry as well.
                EXPECT_NE(expected.find("Could not find an entry"), std::string::npos) << file << " " << ip;
            }
        }
    }
}

TEST(MMDBReader, ReadsTheMetadataAndStartsIPv4LookUpsInsideIPv6Trees) {
    for (const int size : {24, 28, 32}) {
        const auto reader = opened("City-" + std::to_string(size) + ".mmdb");
        EXPECT_EQ(reader.recordSize(), size);
        EXPECT_EQ(reader.ipVersion(), 6);
        EXPECT_EQ(reader.databaseType(), "Test-City");
        EXPECT_EQ(reader.buildEpoch(), 1'706'745'599.0);
        // A node holds two records of `size` bits, which is size / 4 bytes: 6, 7 and 8 bytes for
        // 24, 28 and 32 bits.
        EXPECT_EQ(reader.searchTreeSize(), reader.nodeCount() * size / 4);
        // The 16 bytes are the separator between the tree and the data section.
        EXPECT_EQ(reader.dataSectionStart(), reader.searchTreeSize() + 16);
        // An IPv6 tree keeps IPv4 addresses under 96 leading zero bits, so their look-ups start at
        // a node below the root. In the IPv4 tree further down they start at the root, node 0.
        EXPECT_GT(reader.ipv4Start(), 0);
        const auto us = reader.value(address("8.8.8.8"));
        ASSERT_TRUE(us && *us);
        EXPECT_EQ(*(*us)->field("country")->field("iso_code")->asString(), "US");
    }
    const auto v4 = opened("City-v4.mmdb");
    EXPECT_EQ(v4.ipv4Start(), 0);
    EXPECT_EQ(v4.value(address("2001:4860::1")).value(), std::nullopt);  // an IPv6 address in an IPv4 tree

    const auto asn = opened("ASN.mmdb");
    const auto google = asn.value(address("8.8.8.8"));
    ASSERT_TRUE(google && *google);
    EXPECT_EQ((*google)->field("autonomous_system_number")->doubleValue(), 15169.0);
}

// Walks each key path twice, through the decoded record with Value::field and through the
// undecoded one with reader.field, and requires both to find the same value or both to find
// nothing.
TEST(MMDBReader, LooksUpFieldsWithoutDecodingTheRecordAlike) {
    const auto reader = opened("Types-28.mmdb");
    for (const auto* ip : {"8.8.8.8", "2a03:2880::1", "11.11.11.11"}) {
        const auto whole = reader.value(address(ip));
        const auto entry = reader.record(address(ip));
        ASSERT_TRUE(whole && *whole && entry && *entry) << ip;
        for (const auto& keys : std::vector<std::vector<std::string_view>>{{"text"},
                                                                           {"nested", "nested", "uint16"},
                                                                           {"nested", "nested", "list"},
                                                                           {"far"},
                                                                           {"uint128"},
                                                                           {"missing"},
                                                                           {"text", "not a map"},
                                                                           {"nested", "missing"}}) {
            // Points into `whole`, which has to stay alive for as long as `expected` is used.
            const Value* expected = &**whole;
            std::optional<MMDBReader::Entry> found = *entry;
            for (const auto key : keys) {
                expected = expected ? expected->field(key) : nullptr;
                // Once a key is missing, the reader is not asked for the remaining ones;
                // `expected` stays null in the same way.
                if (!found) continue;
                const auto next = reader.field(*found, key);
                // A missing key, or a key asked of something that is not a map, as in the path
                // "text", "not a map", is an empty result and not an error.
                ASSERT_TRUE(next);
                found = *next;
            }
            ASSERT_EQ(found.has_value(), expected != nullptr) << ip << " " << keys.front();
            if (found) {
                EXPECT_EQ(reader.decode(*found).value(), *expected) << ip << " " << keys.front();
            }
        }
    }
}

TEST(MMDBReader, OpeningAMissingFileGivesTheFileSystemsError) {
    const auto reader = MMDBReader::open(databasePath("no-such-file.mmdb"));
    ASSERT_FALSE(reader);
    // std::get picks the error_code out of what `open` reports, whereas fromBytes reports a bare
    // ReadError. Comparing with std::errc goes by the portable condition, not by the platform's
    // own error number.
    EXPECT_EQ(std::get<std::error_code>(reader.error()), std::errc::no_such_file_or_directory);
    EXPECT_EQ(describe(ReadError::corrupt), "The database is damaged.");
}

// ---- Metadata ----

TEST(MMDBReader, AcceptsOrRefusesMetadataAsItDescribesTheTree) {
    using mmdb::Bytes;
    // With a node count of 1, a record of 1 means no record, and 17 = 1 + 16 means offset 0 of the
    // data, where the text "data" is.
    const Bytes node = {0, 0, 17, 0, 0, 1};
    const Bytes tree = node + Bytes(16, 0) + mmdb::string("data");
    // Takes values that are already encoded, so that a case can give any of the three fields
    // another type or width; mmdb::metadata writes uint32s only.
    const auto keys = [](const Bytes& nodeCount, const Bytes& recordSize, const Bytes& ipVersion) {
        return mmdb::map(3) + mmdb::string("node_count") + nodeCount + mmdb::string("record_size") + recordSize +
               mmdb::string("ip_version") + ipVersion;
    };
    // Encodes a double as type 3 with 8 bytes, highest byte first whatever the machine's byte
    // order: 1.9 has the bits 0x3FFE666666666666 and starts with 0x3F.
    const auto float64 = [](double n) {
        std::uint64_t bits;
        std::memcpy(&bits, &n, 8);
        Bytes out = mmdb::control(3, 8);
        for (int i = 7; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        return out;
    };
    const Bytes one = mmdb::uint32(1), size24 = mmdb::uint32(24), v4 = mmdb::uint32(4);
    struct Case {
        const char* name;
        Bytes file;
        // Empty when the file has to open.
        std::optional<ReadError> error;
    };
    // The refusals fall into three groups. Without a marker there is noMetadata. A field that is
    // missing, of the wrong type or outside the values the reader takes is badMetadata. Metadata
    // that is cut short, or a node count that reads well but gives no tree that fits, is corrupt:
    // 100 nodes of 6 bytes need 600 bytes, more than the whole file.
    const Case cases[] = {
        {"plain", tree + mmdb::marker + keys(one, size24, v4), std::nullopt},
        {"node count as a double with a fraction", tree + mmdb::marker + keys(float64(1.9), size24, v4), std::nullopt},
        {"node count as an int32", tree + mmdb::marker + keys(mmdb::number(8, {1}), size24, v4), std::nullopt},
        {"separator not zero, bytes after the metadata",
         node + Bytes(16, 0xEE) + mmdb::string("data") + mmdb::marker + keys(one, size24, v4) + Bytes{1, 2, 3},
         std::nullopt},
        {"an earlier marker is not the metadata",
         tree + mmdb::marker + mmdb::string("x") + mmdb::marker + keys(one, size24, v4), std::nullopt},
        {"no marker", tree + keys(one, size24, v4), ReadError::noMetadata},
        {"empty file", Bytes{}, ReadError::noMetadata},
        {"metadata not a map", tree + mmdb::marker + mmdb::string("node_count"), ReadError::badMetadata},
        {"node count missing",
         tree + mmdb::marker + mmdb::map(2) + mmdb::string("record_size") + size24 + mmdb::string("ip_version") + v4,
         ReadError::badMetadata},
        {"node count as text", tree + mmdb::marker + keys(mmdb::string("1"), size24, v4), ReadError::badMetadata},
        {"node count not finite", tree + mmdb::marker + keys(float64(INFINITY), size24, v4), ReadError::badMetadata},
        {"node count beyond 64 bits", tree + mmdb::marker + keys(float64(1e30), size24, v4), ReadError::badMetadata},
        {"record size 16", tree + mmdb::marker + keys(one, mmdb::uint32(16), v4), ReadError::badMetadata},
        {"metadata cut short", tree + mmdb::marker + mmdb::map(3) + mmdb::string("node_count"), ReadError::corrupt},
        {"tree longer than the file", tree + mmdb::marker + keys(mmdb::uint32(100), size24, v4), ReadError::corrupt},
        // 2^62 nodes of 32 bits would wrap a 64-bit tree size around to 0.
        {"node count that overflows the tree size",
         tree + mmdb::marker + keys(mmdb::number(9, {0x40, 0, 0, 0, 0, 0, 0, 0}), mmdb::uint32(32), v4),
         ReadError::corrupt},
        {"negative node count", tree + mmdb::marker + keys(mmdb::number(8, {0xFF, 0xFF, 0xFF, 0xFF}), size24, v4),
         ReadError::corrupt},
    };
    for (const auto& c : cases) {
        const auto reader = MMDBReader::fromBytes(c.file);
        if (c.error) {
            ASSERT_FALSE(reader) << c.name;
            EXPECT_EQ(reader.error(), *c.error) << c.name;
        } else {
            ASSERT_TRUE(reader) << c.name;
            // The count given as 1.9 has to arrive as 1, so the fraction is dropped and not
            // rounded.
            EXPECT_EQ(reader->nodeCount(), 1) << c.name;
            EXPECT_EQ(reader->value(address("1.2.3.4")).value(), Value::string("data")) << c.name;
            EXPECT_EQ(reader->value(address("200.2.3.4")).value(), std::nullopt) << c.name;
        }
    }
}

// ---- Trees ----

TEST(MMDBReader, ReadsBothHalvesOfTheSharedByteOfA28BitNode) {
    using mmdb::Bytes;
    // Node 0: left record 0x1000011 (high nibble 1), right record 0x2000011 (low nibble 2); each
    // points past the data section, where only the nibbles make the offsets differ.
    const Bytes node = {0x00, 0x00, 0x11, 0x12, 0x00, 0x00, 0x11};
    const Bytes file = node + Bytes(16, 0) + mmdb::marker + mmdb::metadata(1, 28, 4);
    const auto reader = MMDBReader::fromBytes(file);
    ASSERT_TRUE(reader);
    const auto left = reader->record(address("1.0.0.0"));
    const auto right = reader->record(address("200.0.0.0"));
    ASSERT_TRUE(left && *left && right && *right);
    // Subtracting the node count and the separator turns a record into an offset in the data:
    // 0x1000011 - 1 - 16 = 0x1000000. The data starts at 7 + 16 = 23, so the entry lies at
    // 0x1000017. Mixing up the nibbles would give 0x2000017.
    EXPECT_EQ((*left)->offset, 0x1000011u - 1 - 16 + reader->dataSectionStart());
    EXPECT_EQ((*right)->offset, 0x2000011u - 1 - 16 + reader->dataSectionStart());
    // `record` returned this offset without an error; the file's end is noticed only when the
    // value is decoded.
    EXPECT_EQ(reader->value(address("1.0.0.0")).error(), ReadError::corrupt);  // beyond the file
}

TEST(MMDBReader, RefusesLookUpsThatEndInsideTheTreeOrInTheSeparator) {
    using mmdb::Bytes;
    const auto database = [](const Bytes& node) {
        return MMDBReader::fromBytes(node + Bytes(16, 0) + mmdb::string("data") + mmdb::marker +
                                     mmdb::metadata(1, 24, 4));
    };
    const auto loop = database({0, 0, 0, 0, 0, 0});  // both records lead back to the node
    ASSERT_TRUE(loop);
    // All 32 address bits lead back to node 0, so the bits run out on a node instead of a record.
    // The walk is bounded by the address length and ends in an error, not in an endless loop.
    EXPECT_EQ(loop->value(address("1.2.3.4")).error(), ReadError::corrupt);
    // The values on either side of this range have a meaning: 1, the node count, says there is no
    // record, and 17 is the first byte of the data.
    for (std::uint8_t record = 2; record < 17; ++record) {  // node count 1: 2 to 16 point into the separator
        const auto separator = database({0, 0, record, 0, 0, 1});
        ASSERT_TRUE(separator);
        EXPECT_EQ(separator->value(address("1.2.3.4")).error(), ReadError::corrupt) << int(record);
    }
}

// ---- Values ----

TEST(MMDBReader, DecodesEdgeCasesOfTheValueEncoding) {
    using mmdb::Bytes;
    // 300 bytes is past 284, so the size goes into two extra bytes holding 300 - 285 = 15.
    const Bytes longText(300, 'a');
    struct Case {
        const char* name;
        Bytes data;                     // the record first; pointers count from the start of the data
        std::optional<Value> expected;  // nothing: corrupt
    };
    // Integers may be shorter or longer than their type. Three bytes of 0xFF in an int32 are
    // 16,777,215, because only a full four bytes reach the sign bit; of five bytes the last four
    // count, and FF FF FF FE is -2. In the pointer cases the target follows from the bytes before
    // it: the key "k" is at 8, after one byte of map, two of pointer and five of uint32. An
    // invalid byte in a string becomes U+FFFD and does not spoil the record.
    const Case cases[] = {
        {"uint128 of 16 bytes keeps the low 64 bits",
         mmdb::number(10, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x01, 0x02}),
         Value::uint(0x0102)},
        {"uint16 of no bytes", mmdb::number(5, {}), Value::uint(0)},
        {"uint16 longer than its width", mmdb::number(5, {1, 2, 3}), Value::uint(0x010203)},
        {"int32 of four bytes with the top bit", mmdb::number(8, {0x80, 0, 0, 0}), Value::int32(INT32_MIN)},
        {"int32 of three bytes", mmdb::number(8, {0xFF, 0xFF, 0xFF}), Value::int32(0xFFFFFF)},
        {"int32 of five bytes keeps the low four", mmdb::number(8, {0x7F, 0xFF, 0xFF, 0xFF, 0xFE}), Value::int32(-2)},
        {"boolean from its size", mmdb::control(14, 1), Value::boolean(true)},
        {"invalid UTF-8", mmdb::control(2, 3) + Bytes{'a', 0xFF, 'b'}, Value::string("a\uFFFDb")},
        {"string of 29 + n bytes", mmdb::string(std::string_view(reinterpret_cast<const char*>(longText.data()), 300)),
         Value::string(std::string(300, 'a'))},
        {"extended type byte 0 is a map", Bytes{0x00, 0x00}, Value::map({})},
        {"repeated key keeps the later value",
         mmdb::map(2) + mmdb::string("k") + mmdb::uint32(1) + mmdb::string("k") + mmdb::uint32(2),
         Value::map({{"k", Value::uint(2)}})},
        {"pointer of size 0", mmdb::pointer(0, 0, {2}) + mmdb::string("x"), Value::string("x")},
        {"pointer of size 3 ignores its value bits", mmdb::pointer(3, 7, {0, 0, 0, 5}) + mmdb::string("y"),
         Value::string("y")},
        {"key behind a pointer", mmdb::map(1) + mmdb::pointerTo(8) + mmdb::uint32(9) + mmdb::string("k"),
         Value::map({{"k", Value::uint(9)}})},
        {"uint key", mmdb::map(1) + mmdb::uint32(1) + mmdb::uint32(2), std::nullopt},
        {"double of four bytes", mmdb::control(3, 4) + Bytes(4, 0), std::nullopt},
        {"float of eight bytes", mmdb::control(15, 8) + Bytes(8, 0), std::nullopt},
        {"data-cache container", mmdb::control(12, 0), std::nullopt},
        {"end marker", mmdb::control(13, 0), std::nullopt},
        {"unknown extended type", mmdb::control(16, 0), std::nullopt},
        {"pointer to itself", mmdb::pointer(0, 0, {0}), std::nullopt},
        {"pointer past the end", mmdb::pointer(0, 7, {0xFF}), std::nullopt},
        {"string longer than the file", mmdb::control(2, 1000) + Bytes{'a'}, std::nullopt},
        {"array longer than the file", mmdb::array(1000) + mmdb::uint32(1), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto reader = MMDBReader::fromBytes(mmdb::oneRecordDatabase(c.data));
        // The database opens even when its value is damaged, since data is examined only by a
        // look-up.
        ASSERT_TRUE(reader) << c.name;
        const auto value = reader->value(address("1.2.3.4"));
        if (c.expected) {
            ASSERT_TRUE(value && *value) << c.name;
            EXPECT_EQ(**value, *c.expected) << c.name;
        } else {
            ASSERT_FALSE(value) << c.name;
            EXPECT_EQ(value.error(), ReadError::corrupt) << c.name;
        }
    }
}

// A field look-up gives what decoding the record gives: the later of a repeated key (also after
// a nested map holding the same key), found past nested maps and arrays, empty ones and a
// pointer, all stepped over undecoded, and under shared keys; a value nested beyond the depth limit is damage even when
// it is only stepped over.
TEST(MMDBReader, FieldLookUpsAgreeWithDecodingTheRecord) {
    using mmdb::Bytes;
    Bytes tooDeep;
    // Each round puts one more one-element array in front, so the number added below ends up
    // inside 70 arrays. The last case places them under "a", ahead of "k", so that a search for
    // "k" has to step over them.
    for (int level = 0; level < 70; ++level) tooDeep = tooDeep + mmdb::array(1);
    tooDeep = tooDeep + mmdb::uint32(0);
    // In the third case the pointer to 11 sits inside the array under "b". Stepping over it must
    // go on after the pointer's own two bytes, at "d", and not after its target; otherwise the
    // count of entries goes astray and "k" is missed.
    const std::pair<Bytes, std::optional<std::uint32_t>> cases[] = {
        {mmdb::map(2) + mmdb::string("k") + mmdb::uint32(1) + mmdb::string("k") + mmdb::uint32(2), 2},
        {mmdb::map(3) + mmdb::string("k") + mmdb::uint32(1) + mmdb::string("x") + mmdb::map(1) + mmdb::string("k") +
             mmdb::uint32(7) + mmdb::string("k") + mmdb::uint32(3),
         3},
        {mmdb::map(2) + mmdb::string("a") + mmdb::map(2) + mmdb::string("b") + mmdb::array(3) + mmdb::map(1) +
             mmdb::string("c") + mmdb::uint32(5) /* offset 11 */ + mmdb::string("s") + mmdb::pointerTo(11) +
             mmdb::string("d") + mmdb::array(0) + mmdb::string("k") + mmdb::uint32(9),
         9},
        {mmdb::map(3) + mmdb::string("a") + mmdb::map(0) + mmdb::string("b") + mmdb::array(0) + mmdb::string("k") +
             mmdb::uint32(4),
         4},
        // Shared keys: a long one (its size in an extra byte) at 15, and one reached through two pointers.
        {mmdb::map(2) + mmdb::pointerTo(15) + mmdb::uint32(1) + mmdb::string("k") + mmdb::uint32(6) +
             mmdb::string(std::string(30, 'a')),
         6},
        {mmdb::map(1) + mmdb::pointerTo(8) + mmdb::uint32(7) + mmdb::pointerTo(10) + mmdb::string("k"), 7},
        {mmdb::map(2) + mmdb::string("a") + tooDeep + mmdb::string("k") + mmdb::uint32(1), std::nullopt},
    };
    for (const auto& [data, expected] : cases) {
        const auto reader = MMDBReader::fromBytes(mmdb::oneRecordDatabase(data));
        ASSERT_TRUE(reader);
        const auto entry = reader->record(address("1.2.3.4"));
        ASSERT_TRUE(entry && *entry);
        const auto found = reader->field(**entry, "k");
        const auto whole = reader->value(address("1.2.3.4"));
        if (!expected) {
            // Both routes have to refuse: returning the 1 under "k" here would make a field
            // look-up succeed on a record that cannot be decoded.
            EXPECT_EQ(found, std::unexpected(ReadError::corrupt));
            EXPECT_EQ(whole, std::unexpected(ReadError::corrupt));
            continue;
        }
        ASSERT_TRUE(found && *found);
        EXPECT_EQ(reader->decode(**found).value(), Value::uint(*expected));
        EXPECT_EQ(*whole.value()->field("k"), Value::uint(*expected));
    }
}

// IPv4 look-ups remember where the top of the tree leads. In a tree with one node per address
// bit, where setting bit i leads to record i, every address with one bit set finds its own
// record, asked first or again, so no remembered prefix stands in for another.
TEST(MMDBReader, EveryAddressBitChoosesItsOwnRecord) {
    using mmdb::Bytes;
    // Record value 48 is offset 0 of the data. Each number takes 5 bytes, one of control and four
    // of value, so bit 3 is reached by the record 48 + 15 = 63.
    constexpr std::uint32_t nodeCount = 32, dataBase = nodeCount + 16;
    const auto record24 = [](std::uint32_t value) {
        return Bytes{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value)};
    };
    Bytes tree, data;
    for (std::uint32_t bit = 0; bit < 32; ++bit) {
        // Left: the next node (the last one's: the record of 99); right: the record of `bit`.
        tree = tree + record24(bit + 1 < nodeCount ? bit + 1 : dataBase + 5 * 32) + record24(dataBase + 5 * bit);
        data = data + mmdb::uint32(bit);
    }
    data = data + mmdb::uint32(99);
    const auto reader = MMDBReader::fromBytes(tree + Bytes(16, 0) + data + mmdb::marker + mmdb::metadata(32, 24, 4));
    ASSERT_TRUE(reader);
    // The same reader serves both rounds, so the second one meets whatever the first left
    // remembered.
    for (int round = 0; round < 2; ++round) {
        for (std::uint32_t bit = 0; bit <= 32; ++bit) {
            const std::uint32_t number = bit < 32 ? 0x8000'0000u >> bit : 0;
            const auto ip =
                IPAddress::v4({static_cast<std::uint8_t>(number >> 24), static_cast<std::uint8_t>(number >> 16),
                               static_cast<std::uint8_t>(number >> 8), static_cast<std::uint8_t>(number)});
            EXPECT_EQ(reader->value(ip), Value::uint(bit < 32 ? bit : 99)) << ip.description();
        }
    }
}

// Each bias is the number of targets the smaller sizes can reach: 11 bits give 2,048, and a
// further 19 bits give 2,048 + 524,288 = 526,336. In the third case the value bits are not zero,
// so the 1 lands above the three bytes and makes 0x01020304.
TEST(MMDBReader, PointerSizesAddTheirBiases) {
    using mmdb::Bytes;
    // A string at 2048 + 0x0102 is reached by a size-1 pointer, one at 526,336 + 0x010203 by a
    // size-2 pointer.
    for (const auto& [size, target, pointer] : std::vector<std::tuple<int, std::uint32_t, Bytes>>{
             {1, 2048 + 0x0102, mmdb::pointer(1, 0, {0x01, 0x02})},
             {2, 526'336 + 0x010203, mmdb::pointer(2, 0, {0x01, 0x02, 0x03})},
             {2, 526'336 + 0x01020304 - 0x01000000 + (1u << 24), mmdb::pointer(2, 1, {0x02, 0x03, 0x04})}}) {
        Bytes data = pointer;
        // Zeros fill the space after the pointer so that the string begins exactly at `target`,
        // counted from the start of the data.
        data.resize(target, 0);
        data = data + mmdb::string("far");
        const auto reader = MMDBReader::fromBytes(mmdb::oneRecordDatabase(data));
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->value(address("1.2.3.4")).value(), Value::string("far")) << size << " " << target;
    }
}

TEST(MMDBReader, RefusesRecordsThatWouldGrowBeyondTheirBounds) {
    using mmdb::Bytes;
    // 25 levels of maps whose two keys point at the next level: 2^25 values in 225 bytes, all
    // within the depth limit.
    Bytes doubling;
    const int levels = 25;
    for (int level = 0; level < levels; ++level) {
        // A level takes 9 bytes: one for the map, two for each key and two for each pointer. That
        // holds as long as the targets stay below 2,048, where pointerTo writes two bytes; the
        // highest here is 225.
        const auto next = static_cast<std::uint32_t>(doubling.size() + 9);
        doubling = doubling + mmdb::map(2) + mmdb::string("a") + mmdb::pointerTo(next) + mmdb::string("b") +
                   mmdb::pointerTo(next);
    }
    // Lands at offset 225, where both pointers of the last level lead.
    doubling = doubling + mmdb::uint32(1);
    // One 200 KiB text named 1,000 times: 200 MB of text from a file of 200 KiB.
    const auto textOffset = static_cast<std::uint32_t>(mmdb::array(1000).size() + 3 * 1000);  // after the pointers
    Bytes repeated = mmdb::array(1000);
    for (int i = 0; i < 1000; ++i) repeated = repeated + mmdb::pointerTo(textOffset);
    // Confirms the three bytes assumed per pointer. The text starts at 4 + 3,000 = 3,004, past the
    // reach of a two-byte pointer; with another pointer length they would all miss the text.
    EXPECT_EQ(repeated.size(), textOffset);
    repeated = repeated + mmdb::string(std::string(200 * 1024, 't'));

    for (const auto& data : {doubling, repeated}) {
        const auto reader = MMDBReader::fromBytes(mmdb::oneRecordDatabase(data));
        ASSERT_TRUE(reader);
        // Both files are well formed byte by byte. They are refused for what they would expand to,
        // so corrupt also stands for a record too large to decode.
        const auto value = reader->value(address("1.2.3.4"));
        ASSERT_FALSE(value);
        EXPECT_EQ(value.error(), ReadError::corrupt);
    }
}

// `field` gives null for a missing key and for a value that is not a map, so callers need not
// check the kind first.
TEST(MMDBReader, ValueViews) {
    const auto map = Value::map({{"k", Value::uint(1)}});
    EXPECT_NE(map.field("k"), nullptr);
    EXPECT_EQ(map.field("x"), nullptr);
    EXPECT_EQ(Value::map({}).field("k"), nullptr);
    EXPECT_EQ(Value::array({Value::uint(1)}).field("k"), nullptr);
    EXPECT_EQ(Value::string("k").field("k"), nullptr);

    EXPECT_EQ(Value::float64(1.5).doubleValue(), 1.5);
    EXPECT_EQ(Value::float32(0.25f).doubleValue(), 0.25);
    // A double has 53 bits of precision, so the largest 64-bit number rounds up to 2^64.
    EXPECT_EQ(Value::uint(UINT64_MAX).doubleValue(), 0x1p64);
    EXPECT_EQ(Value::int32(-3).doubleValue(), -3.0);
    // Only the numeric kinds convert: a text of digits is not parsed, and a boolean does not count
    // as 0 or 1.
    for (const auto& other : {Value::string("1"), Value::bytes({1}), Value::boolean(true), map, Value::array({})})
        EXPECT_EQ(other.doubleValue(), std::nullopt);

    // Equality follows floating-point rules, so a value holding NaN differs even from its like.
    // The kind counts as well: a double 1 and a float 1 are different values.
    EXPECT_NE(Value::float64(NAN), Value::float64(NAN));
    EXPECT_EQ(Value::float64(0.0), Value::float64(-0.0));
    EXPECT_NE(Value::float64(1), Value::float32(1));
    EXPECT_NE(Value::uint(1), Value::int32(1));
}

// ---- Damaged files ----

TEST(MMDBReader, EveryTruncationFailsCleanly) {
    const auto file = databaseBytes("City-24.mmdb");
    // Without this check a file that could not be read, and so came back empty, would pass the
    // loop below without a single round.
    ASSERT_GT(file.size(), 1000u);
    // Stops one short of the full length, as the complete file does open. The metadata is at the
    // end, so each cut takes at least its last byte.
    for (std::size_t length = 0; length < file.size(); ++length) {
        const auto reader = MMDBReader::fromBytes({file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)});
        EXPECT_FALSE(reader) << length;
    }
    // The data section cut at every length, the tree and the metadata kept: every look-up gives
    // a value or an error.
    const auto whole = MMDBReader::fromBytes(file);
    ASSERT_TRUE(whole);
    const auto dataStart = static_cast<std::size_t>(whole->dataSectionStart());
    // The data ends where the marker begins. Everything from there on is put back after each cut,
    // so that the reader still finds its metadata.
    const auto marker = std::search(file.begin(), file.end(), mmdb::marker.begin(), mmdb::marker.end());
    const auto dataEnd = static_cast<std::size_t>(marker - file.begin());
    for (std::size_t cut = dataStart; cut < dataEnd; ++cut) {
        std::vector<std::uint8_t> shortened(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        shortened.insert(shortened.end(), marker, file.end());
        const auto reader = MMDBReader::fromBytes(std::move(shortened));
        // The shortest cut keeps the whole tree and the separator, so opening has to succeed and
        // the missing data can show only in the look-ups.
        ASSERT_TRUE(reader) << cut;
        for (const auto* ip : {"8.8.8.8", "81.2.69.160", "2001:4860::1", "2a02:2e0::7"})
            (void)reader->value(address(ip));
    }
}

TEST(MMDBReader, RandomDamageGivesAValueOrAnError) {
    const auto file = databaseBytes("City-24.mmdb");
    // The fixed seed repeats the same damage on each run with one standard library; how the
    // distributions turn random numbers into values may differ between libraries.
    std::mt19937 random(21);
    std::uniform_int_distribution<std::size_t> position(0, file.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), count(1, 8);
    int opened = 0;
    for (int round = 0; round < 3000; ++round) {
        auto damaged = file;
        // Overwrites one to eight bytes. Positions can repeat and a new byte can equal the old
        // one, so a round may change fewer bytes than it drew.
        for (int n = count(random); n > 0; --n) damaged[position(random)] = static_cast<std::uint8_t>(byte(random));
        const auto reader = MMDBReader::fromBytes(std::move(damaged));
        if (!reader) continue;
        ++opened;
        for (const auto* ip : {"8.8.8.8", "81.2.69.160", "89.160.20.112", "2001:4860::1", "2a02:2e0::7"}) {
            (void)reader->value(address(ip));
            // Asked whatever `value` returned, so that following keys through the damaged record
            // is tried even where decoding it as a whole failed.
            if (const auto entry = reader->record(address(ip)); entry && *entry)
                (void)reader->path(**entry, {"location", "latitude"});
        }
    }
    EXPECT_GT(opened, 0);  // most damage misses the metadata, so look-ups ran on damaged trees and data
}

}  // namespace
}  // namespace tolva
