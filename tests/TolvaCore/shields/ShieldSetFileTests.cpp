/*
 * Checks the binary form of a shield set and the rules its constructor applies. A file is four
 * magic bytes followed by sections, each with a name length byte, the name, a 32-bit count and
 * that many 64-bit hashes, the numbers little-endian and the hashes strictly ascending. Known
 * bytes pin the writer, hand-built buffers probe the reader, and cut or corrupted files must
 * either be refused whole or decode to a consistent set. The guard travels as a last section of
 * its own, and the constructor keeps it only when a given shield activates it.
 */
#include <gtest/gtest.h>

#include <random>

#include "shields/ShieldSet.h"

namespace tolva {
namespace {

using Bytes = std::vector<std::uint8_t>;

DomainHashSet names(std::vector<std::string> hosts) { return DomainHashSet::fromNames(hosts); }

// A section as the writer lays it out, for building malformed buffers by hand.
Bytes section(std::string_view name, std::vector<std::uint64_t> hashes) {
    Bytes bytes;
    // The length takes one byte, so a name here must not exceed 255 bytes.
    bytes.push_back(static_cast<std::uint8_t>(name.size()));
    for (const char c : name) bytes.push_back(static_cast<std::uint8_t>(c));
    // Lowest byte first: a count of 2 becomes 02 00 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(hashes.size() >> (8 * i)));
    for (const auto hash : hashes) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(hash >> (8 * i)));
    }
    return bytes;
}

Bytes buffer(std::initializer_list<Bytes> sections, Bytes magic = {'F', 'S', 'H', '1'}) {
    for (const auto& s : sections) magic.insert(magic.end(), s.begin(), s.end());
    return magic;
}

TEST(ShieldSetFile, WritesTheKnownExampleByteForByte) {
    const ShieldSet set({{Shield::nsfw, names({"example.com", "ads.example.com"})}}, {});
    EXPECT_EQ(set.lists().at(Shield::nsfw).hashes,
              (std::vector<std::uint64_t>{0x576846634e2714c6, 0xc0933158979aa55e}));
    // The 29 bytes are 4 of magic, 1 for the name length, 4 for nsfw, 4 for the count and 2 * 8 of
    // hashes. The first hash, 0x576846634e2714c6, therefore starts with C6 14.
    const Bytes expected{0x46, 0x53, 0x48, 0x31, 0x04, 0x6E, 0x73, 0x66, 0x77, 0x02, 0x00, 0x00, 0x00, 0xC6, 0x14,
                         0x27, 0x4E, 0x63, 0x46, 0x68, 0x57, 0x5E, 0xA5, 0x9A, 0x97, 0x58, 0x31, 0x93, 0xC0};
    EXPECT_EQ(set.encode(), expected);
    EXPECT_EQ(ShieldSet::decode(expected), set);
}

TEST(ShieldSetFile, RoundTripsSectionsInDeclaredOrderWithTheGuardLast) {
    const ShieldSet set({{Shield::socialMedia, names({"social.example"})},
                         {Shield::gambling, names({"bet.example", "casino.example", "slots.example"})},
                         {Shield::adsTrackers, names({"ads.example"})}},
                        names({"dns.example.net", "doh.example"}));
    const auto bytes = set.encode();
    // Each section costs 5 bytes beyond its name and hashes: 1 for the length and 4 for the count.
    // The whole is 4 + 37 + 24 + 24 + 33 = 122 bytes.
    EXPECT_EQ(bytes.size(), 4 + (5 + 8 + 8 * 3) + (5 + 11 + 8) + (5 + 11 + 8) + (5 + 12 + 8 * 2));
    EXPECT_EQ(bytes[4], 8);  // "gambling" comes first
    EXPECT_EQ(std::string(bytes.end() - 20 - 12, bytes.end() - 20), "_bypassGuard");
    EXPECT_EQ(ShieldSet::decode(bytes), set);

    EXPECT_EQ(ShieldSet::empty().encode(), (Bytes{'F', 'S', 'H', '1'}));
    EXPECT_EQ(ShieldSet::decode(ShieldSet::empty().encode()), ShieldSet::empty());
}

TEST(ShieldSetFile, ReadsWhatItKnowsAndSkipsTheRest) {
    const auto nsfwOnly = [](std::vector<std::uint64_t> hashes) {
        return ShieldSet({{Shield::nsfw, DomainHashSet{std::move(hashes)}}}, {});
    };
    // Unknown names are skipped and names are case-sensitive, so NSFW is not nsfw. A repeated
    // section replaces the earlier one instead of adding to it, which leaves 7 alone out of 1, 2
    // and 7. An empty section leaves no list behind.
    const std::pair<Bytes, ShieldSet> cases[] = {
        {{}, ShieldSet::empty()},
        {buffer({}), ShieldSet::empty()},
        {buffer({section("NSFW", {1}), section("porn", {2}), section("", {3}), section("nsfw", {4})}), nsfwOnly({4})},
        {buffer({section("nsfw", {1, 2}), section("nsfw", {7})}), nsfwOnly({7})},
        {buffer({section("gaming", {}), section("nsfw", {9})}), nsfwOnly({9})},
        {buffer({section("\xC3\x28", {1}), section("nsfw", {0xFFFFFFFFFFFFFFFF})}), nsfwOnly({0xFFFFFFFFFFFFFFFF})},
    };
    for (const auto& [bytes, set] : cases) EXPECT_EQ(ShieldSet::decode(bytes), set) << bytes.size();

    // The reader keeps a guard that the constructor would drop; `restricted` applies the rule.
    const auto guardOnly = ShieldSet::decode(buffer({section("adsTrackers", {1}), section("_bypassGuard", {5})}));
    ASSERT_TRUE(guardOnly);
    EXPECT_EQ(guardOnly->bypassGuard().hashes, std::vector<std::uint64_t>{5});
    EXPECT_TRUE(guardOnly->restricted(std::vector{Shield::adsTrackers}).bypassGuard().isEmpty());
}

TEST(ShieldSetFile, RefusesMalformedBuffersWhole) {
    const Bytes valid = section("nsfw", {1, 2});
    Bytes hashesOneShort = buffer({valid});
    hashesOneShort.pop_back();
    Bytes countPastTheEnd = buffer({section("nsfw", {1})});
    // Offset 9 is the lowest count byte, after 4 bytes of magic, 1 of length and 4 of name.
    countPastTheEnd[9] = 0xFF;  // claims 255 hashes
    // This count times 8 does not fit in 32 bits and would wrap to 0xFFFFFFF8, so the size check
    // has to hold for such counts as well.
    const Bytes countNearOverflow =
        buffer({section("nsfw", {}), Bytes{0x04, 'n', 's', 'f', 'w', 0xFF, 0xFF, 0xFF, 0xFF}});
    const Bytes cases[] = {
        {'F', 'S', 'H'},
        {'F'},
        buffer({valid}, {'F', 'S', 'H', '2'}),
        buffer({valid}, {'f', 's', 'h', '1'}),
        buffer({valid, Bytes{0x04}}),                                  // name length is the last byte
        buffer({valid, Bytes{0x04, 'n', 's', 'f', 'w', 0x01, 0x00}}),  // count cut short
        hashesOneShort,
        countPastTheEnd,
        countNearOverflow,
        buffer({Bytes{0xFF, 'n'}}),  // name runs past the end
        buffer({section("nsfw", {5, 5})}),
        buffer({section("nsfw", {7, 3})}),
        buffer({section("nsfw", {0x8000000000000000, 1})}),  // unsigned order
        buffer({section("unknown", {2, 1}), valid}),         // even in a section that would be skipped
    };
    for (const auto& bytes : cases) EXPECT_EQ(ShieldSet::decode(bytes), std::nullopt) << bytes.size();
}

TEST(ShieldSetFile, SurvivesTruncationAndCorruption) {
    const ShieldSet set({{Shield::nsfw, names({"a.example", "b.example"})}, {Shield::gaming, names({"game.example"})}},
                        names({"dns.example"}));
    const auto bytes = set.encode();
    // The cuts that leave a readable file are 4, 29, 48 and 73 bytes, the ends of the magic and of
    // the three sections. Length 0 is accepted as well, as an empty set.
    const std::size_t boundaries[] = {4, 4 + 5 + 4 + 16, 4 + 5 + 4 + 16 + 5 + 6 + 8, bytes.size()};
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        const auto decoded = ShieldSet::decode(std::span(bytes).first(length));
        const bool atBoundary = length == 0 || std::ranges::find(boundaries, length) != std::end(boundaries);
        EXPECT_EQ(decoded.has_value(), atBoundary) << length;
        if (!decoded) continue;
        // Cut between sections, the file gives the sections before the cut, each whole.
        for (const auto& [shield, list] : decoded->lists()) EXPECT_EQ(list, set.lists().at(shield)) << length;
        if (!decoded->bypassGuard().isEmpty()) {
            EXPECT_EQ(decoded->bypassGuard(), set.bypassGuard()) << length;
        }
    }

    std::mt19937 random(42);
    for (int round = 0; round < 5000; ++round) {
        auto corrupted = bytes;
        for (int flips = 1 + round % 3; flips > 0; --flips) corrupted[random() % corrupted.size()] = random();
        // A changed byte inside a hash can still give a valid file, so acceptance is allowed; the
        // result must then survive another round trip.
        if (const auto decoded = ShieldSet::decode(corrupted)) {
            EXPECT_EQ(ShieldSet::decode(decoded->encode()), decoded);
            // Every hash read takes eight bytes of its own.
            std::size_t hashes = decoded->bypassGuard().hashes.size();
            for (const auto& [shield, list] : decoded->lists()) hashes += list.hashes.size();
            // This bounds what a file can make the reader hold by the file's own size, whatever
            // its counts claim.
            EXPECT_LE(4 + 8 * hashes, corrupted.size());
        }
    }
}

TEST(ShieldSet, DropsEmptyListsAndAGuardNoShieldActivates) {
    const auto guard = names({"dns.example.net"});
    const ShieldSet adsOnly({{Shield::adsTrackers, names({"ads.example"})}, {Shield::malwareScams, DomainHashSet{}}},
                            guard);
    EXPECT_EQ(adsOnly.lists().size(), 1u);
    EXPECT_TRUE(adsOnly.lists().contains(Shield::adsTrackers));
    EXPECT_TRUE(adsOnly.bypassGuard().isEmpty());

    // An enabled but empty guard-activating list still lets the guard act.
    const ShieldSet emptyNsfw({{Shield::nsfw, DomainHashSet{}}}, guard);
    // The guard depends on the shields passed in, not on the lists that remain.
    EXPECT_TRUE(emptyNsfw.lists().empty());
    EXPECT_EQ(emptyNsfw.bypassGuard(), guard);

    const ShieldSet full({{Shield::nsfw, names({"adult.example"})}, {Shield::adsTrackers, names({"ads.example"})}},
                         guard);
    // socialMedia has no list in full and is ignored; without nsfw the guard goes too.
    const auto narrowed = full.restricted(std::vector{Shield::adsTrackers, Shield::socialMedia});
    EXPECT_EQ(narrowed, ShieldSet({{Shield::adsTrackers, names({"ads.example"})}}, {}));
    EXPECT_EQ(full.restricted(std::vector{Shield::nsfw}).bypassGuard(), guard);
    EXPECT_EQ(full.restricted({}), ShieldSet::empty());
}

}  // namespace
}  // namespace tolva
