/*
 * Tests the path from DNS response bytes to address-to-name mappings, and the cache that keeps
 * such mappings for a time. Recorded resolver messages check ordinary answers, while small
 * builders put messages together byte by byte to reach limits and malformed input. A mapping
 * carries the name that was asked for, not the alias that owns the address record. Because the
 * parser reports no errors, refused input shows up as an empty or shorter list. The cache tests
 * pass the time in, so expiry is exact and needs no waiting.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "foundation/Text.h"
#include "inspection/DNSCache.h"
#include "inspection/DNSParser.h"
#include "support/Fixtures.h"

namespace tolva {

// GoogleTest finds this by argument-dependent lookup in the namespace of DNSParser, so it has to
// stay outside the unnamed namespace below. Inside it, a failed comparison would no longer print
// mappings in this form.
void PrintTo(const DNSParser::Mapping& mapping, std::ostream* out) {
    *out << mapping.ip << " -> " << mapping.name << " (" << mapping.ttl << ")";
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using Mapping = DNSParser::Mapping;

constexpr std::uint16_t typeA = 1, typeCNAME = 5, typeAAAA = 28, typeTXT = 16;

// Network byte order, high byte first: 0x1234 becomes 0x12, 0x34. Bits above the low 16 are
// dropped, so callers split wider values themselves.
void append16(Bytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

// An uncompressed name: each label after its length, then the zero byte.
Bytes name(std::string_view dotted) {
    Bytes bytes;
    // Empty labels are dropped, so an empty string gives the single zero byte of the root name.
    // The length goes into one byte whose top two bits mark pointers, so a label here must stay
    // below 64 bytes.
    for (const auto& label : text::splitDroppingEmpty(dotted, ".")) {
        bytes.push_back(static_cast<std::uint8_t>(label.size()));
        bytes.insert(bytes.end(), label.begin(), label.end());
    }
    bytes.push_back(0);
    return bytes;
}

// The two top bits mark a pointer and the other 14 hold an offset from the start of the message,
// so target must be below 0x4000. An offset of 2 gives 0xC0, 0x02.
Bytes pointer(std::size_t target) {
    return {static_cast<std::uint8_t>(0xC0 | (target >> 8)), static_cast<std::uint8_t>(target)};
}

// owner and data are already in wire form. response adds the class and the data length, so data of
// a wrong length still makes a well-formed record.
struct Answer {
    Bytes owner;
    std::uint16_t type;
    std::uint32_t ttl;
    Bytes data;
};

// A response with one question (or `questionCount` copies of it) and the given answers.
Bytes response(std::string_view question, const std::vector<Answer>& answers, std::uint8_t flags3 = 0x80,
               std::uint16_t questionCount = 1, std::optional<std::uint16_t> answerCount = std::nullopt) {
    // The top bit of the third byte, 0x81, marks a response. The low four bits of flags3 are the
    // response code, so 0x83 means a name error.
    Bytes bytes = {0x12, 0x34, 0x81, flags3};
    append16(bytes, questionCount);
    // An explicit answerCount lets the header disagree with the records that really follow.
    append16(bytes, answerCount.value_or(static_cast<std::uint16_t>(answers.size())));
    append16(bytes, 0);
    append16(bytes, 0);
    for (std::uint16_t i = 0; i < questionCount; ++i) {
        const Bytes questionName = name(question);
        bytes.insert(bytes.end(), questionName.begin(), questionName.end());
        append16(bytes, typeA);
        append16(bytes, 1);
    }
    for (const auto& answer : answers) {
        bytes.insert(bytes.end(), answer.owner.begin(), answer.owner.end());
        append16(bytes, answer.type);
        append16(bytes, 1);
        // The lifetime is 32 bits wide and goes out as two halves, the high one first.
        append16(bytes, answer.ttl >> 16);
        append16(bytes, answer.ttl & 0xFFFF);
        append16(bytes, answer.data.size());
        bytes.insert(bytes.end(), answer.data.begin(), answer.data.end());
    }
    return bytes;
}

// The address is taken as it comes, so a test can pass three bytes where an A record needs four.
Answer a(std::string_view owner, Bytes address, std::uint32_t ttl = 60) {
    return {name(owner), typeA, ttl, std::move(address)};
}
Answer cname(std::string_view owner, std::string_view target) { return {name(owner), typeCNAME, 60, name(target)}; }

TEST(DNSParser, ReadsWhatARealResolverAnswers) {
    // Both addresses of the CNAME chain are listed under the name asked for, and an IPv4-mapped
    // AAAA address comes out as plain IPv4. The comparison covers the order of the mappings as
    // well.
    const std::pair<const char*, std::vector<Mapping>> cases[] = {
        {"a-record", {{"192.0.2.10", "host.example.test", 300}}},
        {"aaaa-record", {{"2001:db8::10", "host.example.test", 300}}},
        {"cname-chain", {{"192.0.2.20", "www.example.test", 300}, {"192.0.2.21", "www.example.test", 300}}},
        {"mapped-aaaa", {{"192.0.2.1", "mapped.example.test", 300}}},
        {"nxdomain", {}},
    };
    for (const auto& [fixture, mappings] : cases) {
        EXPECT_EQ(DNSParser::parse(testing::fixtureBytes(std::string("dns/") + fixture + ".bin")), mappings) << fixture;
        // The queries dig sent are not responses.
        EXPECT_TRUE(DNSParser::parse(testing::fixtureBytes(std::string("dns/") + fixture + ".query.bin")).empty());
    }
}

TEST(DNSParser, ALargeAnswerGivesEveryAddressDigShows) {
    std::vector<Mapping> expected;
    std::istringstream lines(testing::fixtureText("dns/large-answer.dig.txt"));
    for (std::string line; std::getline(lines, line);) {
        const auto fields = text::splitDroppingEmpty(line, " \t");
        // A record line has five fields: name, lifetime, class, type and address. dig ends the
        // name with a dot, which the expected mappings leave out.
        if (fields.size() == 5 && fields[0] == "big.example.test." && (fields[3] == "A" || fields[3] == "AAAA")) {
            expected.push_back({fields[4], "big.example.test", static_cast<std::uint32_t>(std::stoul(fields[1]))});
        }
    }
    // Guards the comparison below: if the text were not understood, expected would be empty, and a
    // parser that found nothing would pass.
    ASSERT_EQ(expected.size(), 120u);
    EXPECT_EQ(DNSParser::parse(testing::fixtureBytes("dns/large-answer.bin")), expected);
}

TEST(DNSParser, AStreamYieldsItsWholeMessagesOnly) {
    const Bytes stream = testing::fixtureBytes("dns/tcp-stream.bin");
    // Over TCP each message follows its length in two bytes, high byte first. Adding 2 counts that
    // prefix in, so first is also the offset of the second message: length bytes 0x01, 0x2C would
    // give 300 + 2 = 302.
    const std::size_t first = (std::size_t{stream[0]} << 8 | stream[1]) + 2;
    const std::size_t second = (std::size_t{stream[first]} << 8 | stream[first + 1]) + 2;
    const std::size_t third = stream.size() - first - second;

    const auto all = DNSParser::parseStream(stream);
    EXPECT_EQ(all.size(), 1u + 2u + 40u);
    // In the order the resolver wrote them (it rotates equal records).
    const std::vector<Mapping> firstTwo = {{"192.0.2.10", "host.example.test", 300},
                                           {"192.0.2.21", "www.example.test", 300},
                                           {"192.0.2.20", "www.example.test", 300}};
    const Bytes twoAndAHalf(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(first + second + third / 2));
    EXPECT_EQ(DNSParser::parseStream(twoAndAHalf), firstTwo);

    // A zero length is put between the first and second messages. It ends the reading, so only the
    // one mapping before it comes back, although whole messages follow.
    Bytes zeroLength(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(first));
    zeroLength.insert(zeroLength.end(), {0, 0});
    zeroLength.insert(zeroLength.end(), stream.begin() + static_cast<std::ptrdiff_t>(first), stream.end());
    EXPECT_EQ(DNSParser::parseStream(zeroLength).size(), 1u);
}

TEST(DNSParser, FollowsCNAMEChainsWrittenInOrder) {
    const Bytes address = {192, 0, 2, 7};
    const std::vector<Mapping> mapped = {{"192.0.2.7", "q.example", 60}};
    // The question is written Q.Example and the records q.example: names match without regard to
    // ASCII case, and the mapping holds the lower-case form.
    EXPECT_EQ(DNSParser::parse(response("Q.Example", {cname("q.example", "c.example"), a("c.example", address)})),
              mapped);
    // An address record may come before the CNAME that leads to it.
    EXPECT_EQ(DNSParser::parse(response("q.example", {a("c.example", address), cname("q.example", "c.example")})),
              mapped);
    // A chain link read before the link that leads to it does not count.
    EXPECT_TRUE(DNSParser::parse(response("q.example", {cname("c.example", "d.example"),
                                                        cname("q.example", "c.example"), a("d.example", address)}))
                    .empty());
    EXPECT_TRUE(DNSParser::parse(response("q.example", {a("other.example", address)})).empty());
    // Other types, and addresses of the wrong length, are skipped.
    EXPECT_EQ(DNSParser::parse(response("q.example", {{name("q.example"), typeTXT, 60, {3, 'a', 'b', 'c'}},
                                                      a("q.example", {1, 2, 3}),
                                                      a("q.example", address)})),
              mapped);
}

TEST(DNSParser, AddressRecordsGiveCanonicalTextsAndSaneLifetimes) {
    // Ten zero bytes, then FF FF, then the four IPv4 bytes: the mapped form of 192.0.2.1.
    Bytes mapped(16, 0);
    mapped[10] = mapped[11] = 0xFF;
    mapped[12] = 192, mapped[13] = 0, mapped[14] = 2, mapped[15] = 1;
    Bytes v6 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // A lifetime with its top bit set counts as 0, whether it is 0x80000000 or 0xFFFFFFFF. The
    // largest value without that bit, 0x7FFFFFFF, passes unchanged.
    const auto mappings = DNSParser::parse(response("q.example", {{name("q.example"), typeAAAA, 60, mapped},
                                                                  {name("q.example"), typeAAAA, 0x8000'0000u, v6},
                                                                  a("q.example", {10, 0, 0, 1}, 0xFFFF'FFFFu),
                                                                  a("q.example", {10, 0, 0, 2}, 0x7FFF'FFFFu)}));
    const std::vector<Mapping> expected = {{"192.0.2.1", "q.example", 60},
                                           {"2001:db8::1", "q.example", 0},
                                           {"10.0.0.1", "q.example", 0},
                                           {"10.0.0.2", "q.example", 0x7FFF'FFFFu}};
    EXPECT_EQ(mappings, expected);
}

TEST(DNSParser, RefusesWhatIsNotAUsableResponse) {
    const std::vector<Answer> answers = {a("q.example", {192, 0, 2, 7})};
    const Bytes valid = response("q.example", answers);
    Bytes query = valid;
    // Clears only the response bit, 0x81 to 0x01, so the message is otherwise the same.
    query[2] &= 0x7F;
    std::vector<Answer> many(257, answers.front());
    // The last row keeps the 12 header bytes, the 11 bytes of q.example and 3 of the 4 bytes for
    // type and class, so it ends one byte before the question does.
    const std::pair<const char*, Bytes> cases[] = {
        {"query", query},
        {"name error", response("q.example", answers, 0x83)},
        {"eleven bytes", Bytes(valid.begin(), valid.begin() + 11)},
        {"no question", response("q.example", answers, 0x80, 0)},
        {"five questions", response("q.example", answers, 0x80, 5)},
        {"257 answers", response("q.example", many)},
        {"root question", response("", answers)},
        {"question cut short", Bytes(valid.begin(), valid.begin() + 12 + 11 + 3)},
    };
    for (const auto& [label, bytes] : cases) EXPECT_TRUE(DNSParser::parse(bytes).empty()) << label;
    // The other side of two limits: four questions and 256 answers are still read, while five and
    // 257 above give nothing. Equal answers are not merged, hence 256 mappings.
    EXPECT_EQ(DNSParser::parse(response("q.example", answers, 0x80, 4)).size(), 1u);
    EXPECT_EQ(DNSParser::parse(response("q.example", std::vector<Answer>(256, answers.front()))).size(), 256u);
}

// Such a name is no host name: the answer names nothing, so the flows keep their addresses.
TEST(DNSParser, ANameHoldingAControlCharacterNamesNothing) {
    // The name with the zero byte needs its length spelled out, 3 + 1 + 8 = 12, since a view made
    // from the bare literal would end at nul. NEL takes two bytes in UTF-8, so looking for single
    // bytes below 0x20 would miss it.
    const std::string_view names[] = {"a\nb.example",
                                      "evil\r.example",
                                      "x\x7F.example",
                                      "\xC2\x85nel.example",
                                      std::string_view("nul\0.example", 12),
                                      "tab\t.example",
                                      "\x1B[31m.example"};
    for (const auto question : names) {
        // Question and owner are the same name, so without the refusal this answer would give a
        // mapping.
        EXPECT_TRUE(DNSParser::parse(response(question, {a(question, {192, 0, 2, 7})})).empty()) << question;
    }
    // Other bytes of a name stay what they were.
    EXPECT_EQ(DNSParser::parse(response("Bücher.example", {a("bücher.example", {192, 0, 2, 7})})),
              (std::vector<Mapping>{{"192.0.2.7", "bücher.example", 60}}));
}

TEST(DNSParser, KeepsTheAnswersReadBeforeABrokenOne) {
    Bytes bytes = response("q.example", {a("q.example", {192, 0, 2, 7}), a("q.example", {192, 0, 2, 8})});
    // The last record ends in 10 bytes of type, class, lifetime and data length, then 4 of
    // address. Cutting 1 to 14 bytes therefore breaks it anywhere from its address back to the end
    // of its owner name, and leaves the first record whole.
    for (std::size_t cut = 1; cut <= 14; ++cut) {
        const Bytes truncated(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(DNSParser::parse(truncated), (std::vector<Mapping>{{"192.0.2.7", "q.example", 60}})) << cut;
    }
    // The header may promise more answers than there are.
    EXPECT_EQ(DNSParser::parse(response("q.example", {a("q.example", {192, 0, 2, 7})}, 0x80, 1, 3)).size(), 1u);
}

TEST(DNSParser, ReadsCompressedNamesOnlyBackwardsAndWithinLimits) {
    // "example" at 0, "www" + pointer to it at 9.
    Bytes message = name("example");
    message.insert(message.end(), {3, 'W', 'W', 'W'});
    const Bytes back = pointer(0);
    message.insert(message.end(), back.begin(), back.end());
    // The name at 0 fills bytes 0 to 8. At 9 come the length and WWW, then the pointer at 13 and
    // 14, so reading goes on at 15 and not where the pointer led. The text comes back in lower
    // case.
    auto read = DNSParser::readName(message, 9);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->text, "www.example");
    EXPECT_EQ(read->next, 15u);  // just after the pointer
    EXPECT_EQ(DNSParser::readName(message, 0)->next, 9u);

    // A pointer must lead to an offset before its own: the first stands at 4 and points to 4, the
    // second stands at 0 and points to 2.
    const Bytes selfPointer = {3, 'w', 'w', 'w', 0xC0, 4};
    const Bytes forwardPointer = {0xC0, 2, 1, 'a', 0};
    EXPECT_FALSE(DNSParser::readName(selfPointer, 0).has_value());
    EXPECT_FALSE(DNSParser::readName(forwardPointer, 0).has_value());
    // The top bits 01 and 10 mark neither a label nor a pointer, so such a byte ends the attempt.
    EXPECT_FALSE(DNSParser::readName(Bytes{0x40, 'a', 0}, 0).has_value());
    EXPECT_FALSE(DNSParser::readName(Bytes{0x80, 'a', 0}, 0).has_value());
    EXPECT_FALSE(DNSParser::readName(Bytes{5, 'a', 'b', 0}, 0).has_value());
    EXPECT_FALSE(DNSParser::readName(Bytes{1, 'a'}, 0).has_value());  // no terminating zero
    EXPECT_FALSE(DNSParser::readName(Bytes{0xC0}, 0).has_value());
    // The root name is a valid result with empty text, unlike the failures above, which hold no
    // value.
    EXPECT_EQ(DNSParser::readName(Bytes{0}, 0)->text, "");

    // A label and a pointer back to it loop until the jump limit stops them.
    const Bytes loop = {1, 'a', 0xC0, 0};
    EXPECT_FALSE(DNSParser::readName(loop, 0).has_value());

    // 16 jumps are allowed, a 17th is not: a chain of pointers, each to the one before it.
    auto chain = [](int jumps) {
        // The first link points to the zero byte at 0, and each later one to the two bytes just
        // before it: links at 1, 3 and 5 point to 0, 1 and 3. Reading starts at the last link,
        // size - 2, and so makes exactly as many jumps as there are links.
        Bytes bytes = {0};
        for (int i = 0; i < jumps; ++i) {
            const Bytes link = pointer(bytes.size() - (i == 0 ? 1 : 2));
            bytes.insert(bytes.end(), link.begin(), link.end());
        }
        return bytes;
    };
    EXPECT_TRUE(DNSParser::readName(chain(16), chain(16).size() - 2).has_value());
    EXPECT_FALSE(DNSParser::readName(chain(17), chain(17).size() - 2).has_value());

    // Names of up to 255 bytes (each label with its length byte) are read.
    auto labels = [](std::vector<std::size_t> lengths) {
        Bytes bytes;
        for (const auto length : lengths) {
            bytes.push_back(static_cast<std::uint8_t>(length));
            bytes.insert(bytes.end(), length, 'x');
        }
        bytes.push_back(0);
        return bytes;
    };
    // The closing zero byte is not counted: 3 * 64 + 63 = 255 fits, while 4 * 64 = 256 is one too
    // many.
    EXPECT_TRUE(DNSParser::readName(labels({63, 63, 63, 62}), 0).has_value());   // 255
    EXPECT_FALSE(DNSParser::readName(labels({63, 63, 63, 63}), 0).has_value());  // 256
}

TEST(DNSCache, KeepsNamesForTheirLifetimeWithinBounds) {
    // Room for 100 entries, each kept for at least 600 seconds.
    DNSCache cache(100, 600);
    const Date now{1'000'000};
    cache.insert({{"192.0.2.1", "short.example", 30},
                  {"192.0.2.2", "long.example", 3600},
                  {"192.0.2.3", "forever.example", 0x7FFF'FFFFu}},
                 now);
    // The lifetime of 30 is raised to 600, 3600 stands, and the huge one is cut to 86,400, one
    // day. An entry is already gone at the very second its lifetime ends.
    const std::tuple<const char*, double, std::optional<std::string>> cases[] = {
        {"192.0.2.1", 599, "short.example"},      {"192.0.2.1", 600, std::nullopt},
        {"192.0.2.2", 3599, "long.example"},      {"192.0.2.2", 3600, std::nullopt},
        {"192.0.2.3", 86'399, "forever.example"}, {"192.0.2.3", 86'400, std::nullopt},
        {"192.0.2.9", 0, std::nullopt},
    };
    for (const auto& [ip, later, expected] : cases)
        EXPECT_EQ(cache.name(ip, now.addingSeconds(later)), expected) << ip << " " << later;

    // A later answer for the same address replaces the earlier name.
    cache.insert({{"192.0.2.1", "renamed.example", 30}}, now);
    EXPECT_EQ(cache.name("192.0.2.1", now), "renamed.example");
}

TEST(DNSCache, MakesRoomByDroppingExpiredEntriesThenEverything) {
    // Three entries fit, and the minimum of 10 seconds applies even to a lifetime of 0, so the two
    // old entries expire at now + 10.
    DNSCache cache(3, 10);
    const Date now{1'000'000};
    cache.insert({{"10.0.0.1", "old1.example", 0}, {"10.0.0.2", "old2.example", 0}}, now);
    cache.insert({{"10.0.0.3", "fresh.example", 100}}, now.addingSeconds(5));
    cache.insert({{"10.0.0.4", "new.example", 100}}, now.addingSeconds(10));  // 3 + 1 > 3: the expired two go
    // That fresh.example survives shows that dropping the expired entries was enough and the cache
    // was not emptied.
    EXPECT_EQ(cache.name("10.0.0.3", now.addingSeconds(10)), "fresh.example");
    EXPECT_EQ(cache.name("10.0.0.4", now.addingSeconds(10)), "new.example");

    // Two entries remain, and 2 + 1 does not exceed 3, so nothing has to go.
    cache.insert({{"10.0.0.5", "filler.example", 100}}, now.addingSeconds(10));  // exactly full
    EXPECT_EQ(cache.name("10.0.0.3", now.addingSeconds(10)), "fresh.example");
    cache.insert({{"10.0.0.6", "last.example", 100}}, now.addingSeconds(11));  // all fresh: everything goes
    EXPECT_EQ(cache.name("10.0.0.6", now.addingSeconds(11)), "last.example");
    for (const char* gone : {"10.0.0.3", "10.0.0.4", "10.0.0.5"})
        EXPECT_FALSE(cache.name(gone, now.addingSeconds(11))) << gone;

    // An empty insert neither adds nor clears anything.
    cache.insert({}, now.addingSeconds(11));
    EXPECT_EQ(cache.name("10.0.0.6", now.addingSeconds(11)), "last.example");
}

}  // namespace
}  // namespace tolva
