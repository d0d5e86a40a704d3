/*
 * Checks the ClientHello parser, its test for a hello that is still arriving, and the fingerprint
 * made from the parsed fields. Captured hellos are compared with what tshark read from the same
 * bytes, while a builder assembles synthetic ones whose lengths are right until a test patches a
 * byte. Other helpers cut a hello's handshake message into several records or put empty records
 * between them. The patched indexes and cut offsets rest on the builder's field sizes and on the
 * five-byte record and four-byte handshake headers, so a change to the layout has to be carried
 * into them.
 */
#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <sstream>

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "inspection/TLSClientHello.h"
#include "support/Fixtures.h"

namespace tolva {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the high byte first, as TLS does: 0x0102 becomes 01 02. Bits above the lowest sixteen are
// dropped.
void appendU16(Bytes& bytes, std::size_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

// Assembles a ClientHello record from its parts, with every length computed, so each test can
// break exactly one thing.
struct HelloBuilder {
    // The fingerprint falls back on this value when no usable supported_versions entry is there;
    // 0x0303 then shows as "12".
    std::uint16_t legacyVersion = 0x0303;
    // Tests that patch bytes behind the session id count on its 32 bytes.
    Bytes sessionID = Bytes(32, 0x5A);
    std::vector<std::uint16_t> cipherSuites = {0x1301, 0x1302};
    Bytes compression = {0};
    std::vector<std::pair<std::uint16_t, Bytes>> extensions;
    // When false, the hello ends right after the compression list. That differs from an empty
    // block, which still writes a length of zero.
    bool withExtensionBlock = true;
    std::size_t blockLengthExtra = 0;  // declared beyond the extensions that are there

    // Extensions are sent in the order of the calls, and a type may be added twice. Returning the
    // builder lets calls be chained.
    HelloBuilder& extension(std::uint16_t type, Bytes body) {
        extensions.emplace_back(type, std::move(body));
        return *this;
    }
    // The list length covers the type byte and the two-byte name length as well, hence the 3:
    // "a.example" has 9 bytes, so the body starts with 12, then the type, then 9.
    HelloBuilder& serverName(std::string_view name, std::uint8_t nameType = 0) {
        Bytes body;
        appendU16(body, name.size() + 3);
        body.push_back(nameType);
        appendU16(body, name.size());
        body.insert(body.end(), name.begin(), name.end());
        return extension(0, body);
    }
    // Each name is led by a one-byte length and the whole list by a two-byte one. For "h2" and
    // "http/1.1" the list takes 3 + 9 = 12 bytes.
    HelloBuilder& alpn(const std::vector<std::string>& protocols) {
        Bytes list;
        for (const auto& protocol : protocols) {
            list.push_back(static_cast<std::uint8_t>(protocol.size()));
            list.insert(list.end(), protocol.begin(), protocol.end());
        }
        Bytes body;
        appendU16(body, list.size());
        body.insert(body.end(), list.begin(), list.end());
        return extension(16, body);
    }
    HelloBuilder& supportedVersions(const std::vector<std::uint16_t>& versions) {
        // The length is a single byte and counts bytes, not versions, so two versions give 4 and
        // more than 127 would not fit.
        Bytes body{static_cast<std::uint8_t>(versions.size() * 2)};
        for (const auto version : versions) appendU16(body, version);
        return extension(43, body);
    }

    // Builds the message without its headers. The version takes bytes 0 and 1 and the random 2 to
    // 33, which puts the session id's length at 34 and, with the default 32-byte id, the
    // cipher-suite length at 67 and 68.
    Bytes body() const {
        Bytes hello;
        appendU16(hello, legacyVersion);
        hello.insert(hello.end(), 32, 0x11);  // random
        hello.push_back(static_cast<std::uint8_t>(sessionID.size()));
        hello.insert(hello.end(), sessionID.begin(), sessionID.end());
        appendU16(hello, cipherSuites.size() * 2);
        for (const auto suite : cipherSuites) appendU16(hello, suite);
        hello.push_back(static_cast<std::uint8_t>(compression.size()));
        hello.insert(hello.end(), compression.begin(), compression.end());
        if (withExtensionBlock) {
            Bytes block;
            for (const auto& [type, extensionBody] : extensions) {
                appendU16(block, type);
                appendU16(block, extensionBody.size());
                block.insert(block.end(), extensionBody.begin(), extensionBody.end());
            }
            appendU16(hello, block.size() + blockLengthExtra);
            hello.insert(hello.end(), block.begin(), block.end());
        }
        return hello;
    }
    // The record with `body` wrapped in its record and handshake headers.
    static Bytes record(const Bytes& body) {
        // The record length includes the four bytes of handshake header, while the handshake's own
        // three-byte length counts the body alone. Both are computed from the body given, so a
        // body patched beforehand stays broken only where it was patched.
        Bytes bytes{22, 0x03, 0x01};
        appendU16(bytes, body.size() + 4);
        bytes.push_back(1);
        bytes.push_back(static_cast<std::uint8_t>(body.size() >> 16));
        appendU16(bytes, body.size() & 0xFFFF);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    }
    Bytes bytes() const { return record(body()); }
};

// tshark's fields, one "name<TAB>value,value" line each.
std::map<std::string, std::string> tsharkReading(const std::string& name) {
    // Splits at the first tab only, and a field name that comes twice keeps its last line.
    std::map<std::string, std::string> fields;
    std::istringstream lines(testing::fixtureText("tls/" + name + ".tshark.txt"));
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        fields[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return fields;
}

// Base 0 lets each number choose its own notation: "0x1301" is read as hexadecimal and "43" as
// decimal. Empty text gives an empty list.
std::vector<std::uint16_t> numbers(const std::string& list) {
    std::vector<std::uint16_t> values;
    for (const auto& piece : text::splitDroppingEmpty(list, ",")) {
        values.push_back(static_cast<std::uint16_t>(std::stoul(piece, nullptr, 0)));
    }
    return values;
}

TEST(TLSClientHello, RealClientsReadAsTsharkDecodesThem) {
    for (const std::string name : {"openssl-tls13-alpn", "openssl-tls12-nosni", "curl-https", "curl-http11-tls12",
                                   "gnutls-cli", "openssl-long-alpn"}) {
        SCOPED_TRACE(name);
        const auto hello = TLSClientHello::parse(testing::fixtureBytes("tls/" + name + ".bin"));
        ASSERT_TRUE(hello.has_value());
        // Not const, because looking up a field that is absent adds it with empty text. An absent
        // server name then compares equal to the empty fallback, and an absent list to an empty
        // one.
        auto tshark = tsharkReading(name);
        EXPECT_EQ(hello->serverName.value_or(""), unicode::lowercased(tshark["server_name"]));
        EXPECT_EQ(hello->legacyVersion, numbers(tshark["legacy_version"]).front());
        EXPECT_EQ(hello->supportedVersions, numbers(tshark["supported_versions"]));
        EXPECT_EQ(hello->cipherSuites, numbers(tshark["cipher_suites"]));
        EXPECT_EQ(hello->extensions, numbers(tshark["extensions"]));
        EXPECT_EQ(hello->alpn, text::splitDroppingEmpty(tshark["alpn"], ","));

        // Worked out by the capture script from tshark's fields alone.
        const auto expected = testing::fixtureText("tls/" + name + ".fingerprint.txt");
        // Only the first line of the file is compared, so the line break at its end does not
        // matter.
        EXPECT_EQ(hello->fingerprint(), expected.substr(0, expected.find('\n')));
    }
}

TEST(TLSClientHello, IncompleteOrMalformedMessagesAreNotRead) {
    // This hello must parse before it is damaged; otherwise the refusals below would prove
    // nothing.
    const Bytes valid = HelloBuilder().serverName("a.example").bytes();
    ASSERT_TRUE(TLSClientHello::parse(valid).has_value());

    // Each call changes a fresh copy, so the damage does not add up. Index 0 holds the record type
    // and index 5 the handshake type.
    auto withByte = [&](std::size_t index, std::uint8_t value) {
        Bytes bytes = valid;
        bytes[index] = value;
        return bytes;
    };
    HelloBuilder oddCiphers;
    oddCiphers.cipherSuites = {0x1301};
    Bytes oddCipherBody = oddCiphers.body();
    // The sum skips the version, the random, the session id's length byte, the id itself and the
    // high byte of the suite length, which lands on the low byte at 68.
    oddCipherBody[2 + 32 + 1 + 32 + 1] = 3;  // cipher-suite length 2 becomes 3

    // With everything optional removed, only the two-byte suite length and the one-byte
    // compression count follow the session id's length.
    HelloBuilder longSession;
    longSession.sessionID.clear();
    longSession.withExtensionBlock = false;
    longSession.compression.clear();
    longSession.cipherSuites.clear();
    Bytes sessionPastEnd = longSession.body();
    sessionPastEnd[34] = 40;  // session id claims 40 bytes; 3 follow

    HelloBuilder noCompression;
    noCompression.withExtensionBlock = false;
    noCompression.compression = {0, 0};
    Bytes compressionPastEnd = noCompression.body();
    // The body ends with the count 2 and two methods, so the third byte from the end is the count.
    // It now claims 9 where 2 follow.
    compressionPastEnd[compressionPastEnd.size() - 3] = 9;

    HelloBuilder overlongExtension;
    overlongExtension.extension(0xFF01, {1, 2, 3});
    Bytes extensionPastBlock = overlongExtension.body();
    // The last four bytes are the low byte of the extension's length and its three bytes of
    // content. The block holds 4 + 3 = 7 bytes, so a content of 4 runs one past it.
    extensionPastBlock[extensionPastBlock.size() - 4] = 4;  // body length 3 becomes 4, the block stays 7

    Bytes handshakeTooLong = valid;
    // Byte 8 is the low byte of the handshake length. It goes from 95 to 96 while the record still
    // carries 95 bytes of body.
    handshakeTooLong[8] = static_cast<std::uint8_t>(handshakeTooLong[8] + 1);

    const std::pair<const char*, Bytes> cases[] = {
        {"eight bytes", Bytes(valid.begin(), valid.begin() + 8)},
        {"not a handshake record", withByte(0, 23)},
        {"not a ClientHello", withByte(5, 2)},
        {"handshake longer than the bytes", handshakeTooLong},
        {"odd cipher-suite length", HelloBuilder::record(oddCipherBody)},
        {"session id past the end", HelloBuilder::record(sessionPastEnd)},
        {"compression list past the end", HelloBuilder::record(compressionPastEnd)},
        {"extension past its block", HelloBuilder::record(extensionPastBlock)},
        {"empty", {}},
    };
    for (const auto& [label, bytes] : cases) EXPECT_FALSE(TLSClientHello::parse(bytes).has_value()) << label;
}

// The handshake message of a one-record hello re-sent as records that end at `cuts` (offsets
// into the message), as a client told to split its hello sends it.
Bytes splitIntoRecords(const Bytes& record, const std::vector<std::size_t>& cuts) {
    // Only the five-byte record header is removed. The handshake header stays in the message, so
    // cuts below 4 fall inside it.
    const Bytes message(record.begin() + 5, record.end());
    Bytes records;
    std::size_t start = 0;
    // One round more than there are cuts, the last taking the rest of the message. The cuts must
    // ascend and stay within the message, or the length would wrap around. Cuts of 1 and 40 give
    // records of 1 and 39 bytes and then the remainder.
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const std::size_t end = i < cuts.size() ? cuts[i] : message.size();
        records.insert(records.end(), {22, 0x03, 0x01});
        appendU16(records, end - start);
        records.insert(records.end(), message.begin() + start, message.begin() + end);
        start = end;
    }
    return records;
}

// `count` empty handshake records, which a server passes over.
Bytes emptyRecords(std::size_t count) {
    // Each is a complete header of type 22 with a length of zero.
    Bytes records;
    for (std::size_t i = 0; i < count; ++i) records.insert(records.end(), {22, 0x03, 0x01, 0, 0});
    return records;
}

// Read as a server reads it: in as many pieces as the client cut it into, with the few empty
// records in a row a server passes over.
TEST(TLSClientHello, AHelloSplitOverRecordsIsReadWhole) {
    const Bytes whole = testing::fixtureBytes("tls/curl-https.bin");
    const auto expected = TLSClientHello::parse(whole);
    ASSERT_TRUE(expected.has_value() && expected->serverName.has_value());
    // The message is five bytes shorter than the record, and cuts from 1 up to its length less one
    // leave a single byte in each record.
    std::vector<std::size_t> everyByte(whole.size() - 6);
    std::iota(everyByte.begin(), everyByte.end(), 1);
    const std::vector<std::size_t> splits[] = {
        {100},    {2}, {1, 2, 3, 4, 50, 300}, {10, 20, 30, 40, 50, 60, 70}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
        everyByte};
    for (const auto& cuts : splits) {
        SCOPED_TRACE(cuts.size());
        EXPECT_EQ(TLSClientHello::parse(splitIntoRecords(whole, cuts)), expected);
    }
    // Puts one run of empty records before the first piece and an equal run after it. A count of
    // 32 thus passes with 64 empty records in all, which shows that the limit is on a run and not
    // on the total.
    const auto withEmpties = [&](std::size_t count) {
        Bytes records = emptyRecords(count);
        const Bytes pieces = splitIntoRecords(whole, {1, 40});
        // The first piece is a five-byte header and one byte of message, so it ends after 6 bytes.
        records.insert(records.end(), pieces.begin(), pieces.begin() + 6);
        const Bytes between = emptyRecords(count);
        records.insert(records.end(), between.begin(), between.end());
        records.insert(records.end(), pieces.begin() + 6, pieces.end());
        return records;
    };
    EXPECT_EQ(TLSClientHello::parse(withEmpties(1)), expected);
    EXPECT_EQ(TLSClientHello::parse(withEmpties(32)), expected);

    // Still unread: more empty records in a row than a server takes, a missing piece, a piece that
    // is not a handshake record.
    EXPECT_FALSE(TLSClientHello::parse(withEmpties(33)));
    const Bytes twoPieces = splitIntoRecords(whole, {100});
    EXPECT_FALSE(TLSClientHello::parse(Bytes(twoPieces.begin(), twoPieces.end() - 1)));
    Bytes alert = twoPieces;
    // Skips the first record's header and its 100 bytes, which lands on the type of the second
    // record. 21 marks an alert.
    alert[5 + 100] = 21;
    EXPECT_FALSE(TLSClientHello::parse(alert));
}

TEST(TLSClientHello, AStreamThatStopsInsideAHelloWaitsForMore) {
    const Bytes whole = testing::fixtureBytes("tls/curl-https.bin");
    // Records of one to three bytes first put the next record's header where the hello's length
    // would stand in one record; a hello longer than one peek of the filter is waited for too.
    const Bytes hellos[] = {whole,
                            splitIntoRecords(whole, {100, 300}),
                            splitIntoRecords(whole, {1}),
                            splitIntoRecords(whole, {3, 200}),
                            splitIntoRecords(whole, {1, 2, 3, 4, 50, 300}),
                            splitIntoRecords(whole, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                            [&] {
                                // With empty records in front, some prefixes hold no byte of the
                                // hello at all, and these must still count as a start worth
                                // waiting on.
                                Bytes led = emptyRecords(2);
                                led.insert(led.end(), whole.begin(), whole.end());
                                return led;
                            }(),
                            testing::fixtureBytes("tls/openssl-long-alpn.bin")};
    for (const auto& hello : hellos) {
        SCOPED_TRACE(hello.size());
        // Starts at 1 because empty input is not taken for a start, as the last loop of this test
        // checks.
        for (std::size_t length = 1; length < hello.size(); ++length) {
            ASSERT_TRUE(TLSClientHello::isIncompleteStart(Bytes(hello.begin(), hello.begin() + length))) << length;
        }
        // The two answers have to change at the same byte: once nothing is missing, waiting ends
        // and the parse succeeds.
        EXPECT_FALSE(TLSClientHello::isIncompleteStart(hello));
        EXPECT_TRUE(TLSClientHello::parse(hello).has_value());
    }

    Bytes notAHello = whole;
    notAHello[5] = 2;  // a ServerHello
    // This hello also lacks its end, but the record after the first 100 bytes is of another type,
    // so more input could not complete it.
    Bytes alert = splitIntoRecords(whole, {100});
    alert[5 + 100] = 21;
    Bytes overlong = whole;
    // Byte 6 is the highest of the three length bytes, so the claimed length is now at least
    // 65536.
    overlong[6] = 0x01;  // claims more than a hello may be
    for (const auto& other : {Bytes{'G', 'E', 'T', ' '}, Bytes{}, notAHello, alert, overlong}) {
        EXPECT_FALSE(TLSClientHello::isIncompleteStart(other));
    }
}

TEST(TLSClientHello, AMissingOrOverlongExtensionBlockLeavesOnlyItsFieldsEmpty) {
    HelloBuilder bare;
    bare.withExtensionBlock = false;
    bare.legacyVersion = 0x0302;
    auto hello = TLSClientHello::parse(bare.bytes());
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->cipherSuites, (std::vector<std::uint16_t>{0x1301, 0x1302}));
    EXPECT_TRUE(hello->extensions.empty());
    // Read in parts: "11" from the legacy version 0x0302, "i" for no server name, "02" suites,
    // "00" extensions and "00" for no ALPN.
    EXPECT_EQ(hello->fingerprint().substr(0, 10), "t11i020000");

    HelloBuilder overlong;
    overlong.serverName("a.example").alpn({"h2"});
    // The block claims one byte more than follows it. Its extensions are whole, yet none of them
    // is kept, and the rest of the hello is still read. An extension that overruns a block which
    // itself fits makes the whole parse fail instead, as the malformed cases show.
    overlong.blockLengthExtra = 1;
    hello = TLSClientHello::parse(overlong.bytes());
    ASSERT_TRUE(hello.has_value());
    EXPECT_FALSE(hello->serverName.has_value());
    EXPECT_TRUE(hello->alpn.empty());
    EXPECT_TRUE(hello->extensions.empty());
}

TEST(TLSClientHello, ReadsServerNameALPNAndVersionsAsSent) {
    auto hello = TLSClientHello::parse(HelloBuilder()
                                           .serverName("First.Example")
                                           .alpn({"h2", "http/1.1"})
                                           .supportedVersions({0x0304, 0x0303})
                                           .serverName("WWW.Example.COM")
                                           .extension(0x0017, {})
                                           .bytes());
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->serverName, "www.example.com");  // the later one, lower-cased
    EXPECT_EQ(hello->alpn, (std::vector<std::string>{"h2", "http/1.1"}));
    EXPECT_EQ(hello->supportedVersions, (std::vector<std::uint16_t>{0x0304, 0x0303}));
    // The list keeps the order sent, the repeated type 0 and the extension with an empty body.
    EXPECT_EQ(hello->extensions, (std::vector<std::uint16_t>{0, 16, 43, 0, 0x0017}));

    // A name of another type is ignored; the extension is still listed.
    hello = TLSClientHello::parse(HelloBuilder().serverName("a.example", 1).bytes());
    ASSERT_TRUE(hello.has_value());
    EXPECT_FALSE(hello->serverName.has_value());
    EXPECT_EQ(hello->extensions, (std::vector<std::uint16_t>{0}));

    // Invalid UTF-8 in a name is replaced, not refused.
    hello = TLSClientHello::parse(HelloBuilder().serverName("bad\xFF.example").bytes());
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->serverName, "bad\uFFFD.example");

    // An ALPN list stops at an empty or overlong entry and keeps what came before.
    Bytes alpnBody{0, 9, 2, 'h', '2', 0, 3, 'x', 'y', 'z'};
    hello = TLSClientHello::parse(HelloBuilder().extension(16, alpnBody).bytes());
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->alpn, (std::vector<std::string>{"h2"}));
    // The second entry claims 8 bytes and only one is left, so it is dropped whole instead of
    // being cut to "h".
    hello = TLSClientHello::parse(HelloBuilder().extension(16, {0, 5, 2, 'h', '2', 8, 'h'}).bytes());
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->alpn, (std::vector<std::string>{"h2"}));

    // A versions list that claims more entries than it holds keeps the whole ones.
    hello = TLSClientHello::parse(HelloBuilder().extension(43, {6, 0x03, 0x04, 0x03}).bytes());
    ASSERT_TRUE(hello.has_value());
    // The list claims 6 bytes, or three versions, but 3 follow: 0x0304 is whole and the lone 0x03
    // is dropped.
    EXPECT_EQ(hello->supportedVersions, (std::vector<std::uint16_t>{0x0304}));
}

TEST(TLSClientHello, FingerprintLeavesGREASEOutAndCapsCounts) {
    HelloBuilder greasy;
    greasy.cipherSuites = {0x0A0A, 0x1301, 0xFAFA, 0x1302};
    greasy.extension(0x2A2A, {}).serverName("a.example").supportedVersions({0x3A3A, 0x0304}).alpn({"h2"});
    auto hello = TLSClientHello::parse(greasy.bytes());
    ASSERT_TRUE(hello.has_value());
    EXPECT_EQ(hello->cipherSuites.size(), 4u);  // GREASE stays in the record
    // Differs from the other hello in host, suite order and a second protocol as well as in
    // GREASE, and none of these may change the fingerprint.
    HelloBuilder clean;
    clean.cipherSuites = {0x1302, 0x1301};
    clean.serverName("b.example").supportedVersions({0x0304}).alpn({"h2", "http/1.1"});
    const auto cleanHello = TLSClientHello::parse(clean.bytes());
    ASSERT_TRUE(cleanHello.has_value());
    EXPECT_EQ(hello->fingerprint(), cleanHello->fingerprint());
    // "13" comes from 0x0304 and "d" from the server name. Two of the four suites and three of the
    // four extensions count once GREASE is left out, and "h2" is the protocol.
    EXPECT_EQ(hello->fingerprint().substr(0, 10), "t13d0203h2");

    // Only GREASE in supported_versions: the version comes from the legacy field.
    HelloBuilder onlyGREASE;
    onlyGREASE.supportedVersions({0x7A7A});
    EXPECT_EQ(TLSClientHello::parse(onlyGREASE.bytes())->fingerprint().substr(0, 4), "t12i");

    // 0x1A2A is not GREASE: its two bytes differ.
    HelloBuilder almost;
    almost.cipherSuites = {0x1A2A};
    // Characters 4 and 5 are the suite count; it would be "00" if this value were left out.
    EXPECT_EQ(TLSClientHello::parse(almost.bytes())->fingerprint().substr(4, 2), "01");

    HelloBuilder many;
    many.cipherSuites.clear();
    // The values 1 to 120 include no GREASE, so all of them count and the total passes the
    // two-digit limit.
    for (std::uint16_t suite = 1; suite <= 120; ++suite) many.cipherSuites.push_back(suite);
    HelloBuilder fewer = many;
    fewer.cipherSuites.resize(99);
    const auto manyPrint = TLSClientHello::parse(many.bytes())->fingerprint();
    EXPECT_EQ(manyPrint.substr(4, 2), "99");
    // The cap holds for the printed count alone. Characters 11 to 22 are the suite hash, and it
    // must still tell 120 suites from their first 99.
    EXPECT_NE(manyPrint.substr(11, 12), TLSClientHello::parse(fewer.bytes())->fingerprint().substr(11, 12));

    // The ALPN characters: first and last of the first protocol; "00" for none or an empty one.
    const std::pair<std::vector<std::string>, const char*> alpnCases[] = {
        {{"http/1.1", "h2"}, "h1"}, {{"x"}, "xx"}, {{"H3-29"}, "H9"}, {{}, "00"}, {{"é2"}, "é2"},
    };
    for (const auto& [protocols, code] : alpnCases) {
        Bytes body;
        Bytes list;
        for (const auto& protocol : protocols) {
            list.push_back(static_cast<std::uint8_t>(protocol.size()));
            list.insert(list.end(), protocol.begin(), protocol.end());
        }
        appendU16(body, list.size());
        body.insert(body.end(), list.begin(), list.end());
        const auto print = TLSClientHello::parse(HelloBuilder().extension(16, body).bytes())->fingerprint();
        // The code is cut at the underscore and not after two bytes, because "é" takes two bytes
        // in UTF-8 and makes "é2" three bytes long.
        EXPECT_EQ(print.substr(8, print.find('_') - 8), code);
    }
}

TEST(TLSClientHello, FingerprintHashesAreSortedListsOfHexValues) {
    // SHA-256 of "1301,1302" in either order; an empty list hashes the empty text.
    HelloBuilder reversed;
    reversed.cipherSuites = {0x1302, 0x1301};
    // Each hash is shown by its first 12 hexadecimal digits. There are no extensions here, so the
    // second one is the hash of empty text.
    EXPECT_EQ(TLSClientHello::parse(reversed.bytes())->fingerprint(), "t12i020000_62ed6f6ca7ad_e3b0c44298fc");
    HelloBuilder empty;
    empty.cipherSuites.clear();
    // Without suites the first hash is that of empty text too, so both parts are equal.
    EXPECT_EQ(TLSClientHello::parse(empty.bytes())->fingerprint(), "t12i000000_e3b0c44298fc_e3b0c44298fc");
}

}  // namespace
}  // namespace tolva
