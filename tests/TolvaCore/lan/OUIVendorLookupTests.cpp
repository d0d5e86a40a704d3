/*
 * Checks vendor lookup in three steps: parsing and asking a small handwritten table, loading good
 * and damaged compressed files, and comparing the shipped table with the installed IEEE listing.
 * The last comparison takes its expected names from IEEEListing, so that reader is first tested by
 * itself on a short CSV text. Lookup works on the first three octets and answers known, unknown or
 * locally administered, and the last of these is decided before the table is asked.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

#include "IEEEListing.h"
#include "lan/OUIVendorLookup.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using Result = OUIVendorLookup::Result;

TEST(OUIVendorLookup, LooksUpTheFirstThreeOctets) {
    const OUIVendorLookup vendors(OUIVendorLookup::parseTable(
        "001B2C\tFirst Maker\n\n001B2C\tSecond Maker\nDAA119\tHidden\n01005E\tMulticast Owner\nno tab here\n"
        "00AB00\t\n0C0B0C\tName\twith a tab\n00ab0c\tLower-case Key\n00AB0\tShort Key\n"));
    // Bit 0x02 of the first octet marks a locally administered address: DA and FF have it set, so
    // the table has no say, while 01 has just the group bit and is looked up. A listed prefix with
    // an empty name is still known, which differs from unknown.
    const std::pair<std::string_view, Result> cases[] = {
        {"00:1b:2c:0d:0e:0f", Result::known("Second Maker")},  // the later line wins
        {"00-1B-2C-0D-0E-0F", Result::known("Second Maker")},
        {"DA:A1:19:00:00:01", Result::locallyAdministered()},  // even though DAA119 is listed
        {"FF:FF:FF:FF:FF:FF", Result::locallyAdministered()},
        {"01:00:5E:00:00:FB", Result::known("Multicast Owner")},  // the group bit is not looked at
        {"00:AB:00:00:00:01", Result::known("")},
        {"0C:0B:0C:00:00:01", Result::known("Name\twith a tab")},
        {"00:1B", Result::unknown()},
        {"00:11:22:33:44:55", Result::unknown()},
        {"00:AB:0C:00:00:01", Result::unknown()},  // keys are upper-case hexadecimal digits, six of them
    };
    for (const auto& [address, result] : cases) EXPECT_EQ(vendors.lookup(address), result) << address;
    // The five keys are 001B2C, DAA119, 01005E, 00AB00 and 0C0B0C. The repeated key counts once,
    // and the blank line, the line without a tab and the lower-case and short keys are left out.
    EXPECT_EQ(vendors.table().size(), 5u);
    // These are five hexadecimal digits, one short of a prefix; the single digits in the next
    // check make six, whatever stands between them.
    EXPECT_EQ(OUIVendorLookup::prefix("0:1b:2c"), std::nullopt);  // short octets are not padded
    EXPECT_EQ(OUIVendorLookup::prefix("a.b.c.d.e.f"), "ABCDEF");
}

TEST(OUIVendorLookup, AMissingOrDamagedResourceGivesAnEmptyTable) {
    const std::filesystem::path folder = ::testing::TempDir() + "oui-vendors-test";
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, std::string_view bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before load opens it.
        std::ofstream(folder / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return folder / name;
    };
    // A raw block holding a line that is not UTF-8; then a stream without its end marker.
    const std::string notUTF8(
        "bvx-\x0b\x00\x00\x00"
        "001B2C\t\xff\xfe\n"
        "bvx$",
        23);
    const std::string cut(
        "bvx-\x0b\x00\x00\x00"
        "001B2C\tA",
        16);
    // Four bytes of block marker, four of length (9, lowest byte first), the nine-byte line and
    // the four-byte end marker make 21. The size is passed because the text holds zero bytes, at
    // which a plain C string would end. The literal is split after the length so that the digits
    // of 001B2C are not read as part of the hexadecimal escape.
    const std::string valid(
        "bvx-\x09\x00\x00\x00"
        "001B2C\tA\n"
        "bvx$",
        21);
    EXPECT_TRUE(OUIVendorLookup::load(folder / "missing.lzfse").empty());
    EXPECT_TRUE(OUIVendorLookup::load(write("not-utf8.lzfse", notUTF8)).empty());
    EXPECT_TRUE(OUIVendorLookup::load(write("cut.lzfse", cut)).empty());
    // A good file written the same way does load, so the empty results above come from the
    // contents and not from the writing.
    EXPECT_EQ(OUIVendorLookup::load(write("valid.lzfse", valid)).at("001B2C"), "A");

    const OUIVendorLookup empty(OUIVendorLookup::Table{});
    EXPECT_EQ(empty.lookup("00:1B:2C:0D:0E:0F"), Result::unknown());
    // This answer needs no table, since it follows from the address alone.
    EXPECT_EQ(empty.lookup("02:00:00:00:00:01"), Result::locallyAdministered());
    std::filesystem::remove_all(folder);
}

TEST(IEEEListing, ReadsTheLargeBlocksOfTheCSVListing) {
    // The rows cover the awkward cases: a comma inside quotes, doubled quotes that stand for one,
    // and a quoted address with a line break, which splitting at line ends would tear apart. The
    // MA-M row and the five-digit assignment are left out. The lower-case 00d0ef becomes 00D0EF
    // and replaces the earlier name.
    const std::string csv =
        "Registry,Assignment,Organization Name,Organization Address\r\n"
        "MA-L,002272,American Micro-Fuel Device Corp.,2181 Buchanan Loop Ferndale WA US 98248 \r\n"
        "MA-L,F4BD9E,\"Cisco Systems, Inc\",80 West Tasman Drive San Jose CA US 94568 \r\n"
        "MA-L,001ECB,\"\"\"RPC \"\"Energoautomatika\"\" Ltd\",\"Krasnokazarmennaya st., 13/1\r\nMoscow\"\r\n"
        "MA-L,901234,\"Shenzhen YOUHUA Technology Co., Ltd\t\",Shenzhen CN\r\n"
        "MA-M,70B3D5,IEEE Registration Authority,Piscataway\r\n"
        "MA-L,00D0EF,IGT,RENO\r\n"
        "MA-L,00d0ef,IGT Gaming,RENO\r\n"
        "MA-L,12345,Too Short,Nowhere\r\n";
    const std::map<std::string, std::string> expected = {
        {"002272", "American Micro-Fuel Device Corp."},
        {"F4BD9E", "Cisco Systems, Inc"},
        {"001ECB", "\"RPC \"Energoautomatika\" Ltd"},
        {"901234", "Shenzhen YOUHUA Technology Co., Ltd"},  // without the listing's trailing tab
        {"00D0EF", "IGT Gaming"},
    };
    const auto owners = IEEEListing::largeBlockOwners(csv);
    EXPECT_EQ(owners, expected);
    // Lines come out in key order, though 00D0EF is given first here.
    EXPECT_EQ(IEEEListing::vendorTable({{"00D0EF", "IGT"}, {"002272", "A"}}), "002272\tA\n00D0EF\tIGT\n");
}

// The shipped table, made by the build from Debian's ieee-data, answers for every assignment of
// the listing as the listing does.
TEST(OUIVendorLookup, ShippedTableAgreesWithTheIEEEListing) {
    std::ifstream in("/usr/share/ieee-data/oui.csv", std::ios::binary);
    ASSERT_TRUE(in) << "ieee-data is installed by scripts/setup";
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto owners = IEEEListing::largeBlockOwners(csv);
    // An empty or cut listing would leave the loop below little to compare, so the test stops here
    // instead of passing.
    ASSERT_GT(owners.size(), 30'000u);

    const OUIVendorLookup vendors(
        OUIVendorLookup::load(std::filesystem::path(TOLVA_TEST_RESOURCES) / "TolvaCore" / "oui-vendors.lzfse"));
    // Equal sizes, together with each listed key being found in the loop, mean that the table has
    // no extra keys either.
    ASSERT_EQ(vendors.table().size(), owners.size());
    std::size_t local = 0;
    for (const auto& [key, name] : owners) {
        const std::string address = key.substr(0, 2) + ":" + key.substr(2, 2) + ":" + key.substr(4, 2) + ":00:00:01";
        unsigned firstOctet = 0;
        // The first two digits are read as one octet: DA becomes 218, whose bit 0x02 is set.
        std::from_chars(key.data(), key.data() + 2, firstOctet, 16);
        const bool locallyAdministered = (firstOctet & 0x02) != 0;
        local += locallyAdministered;
        ASSERT_EQ(vendors.lookup(address), locallyAdministered ? Result::locallyAdministered() : Result::known(name))
            << address;
        // Asks the table directly as well, because lookup does not give the name of a locally
        // administered prefix.
        ASSERT_EQ(vendors.table().at(key), name);
    }
    // Few assignments have that bit, so nearly all the names were also checked through lookup
    // itself.
    EXPECT_LT(local, 100u);
}

}  // namespace
}  // namespace tolva
