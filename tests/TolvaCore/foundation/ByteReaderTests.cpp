/*
 * Checks big-endian decoding by the free function bigEndian and by ByteReader, which walks over a
 * span and moves its offset with each successful read.
 */
#include "foundation/ByteReader.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace tolva {
namespace {

constexpr std::array<std::uint8_t, 8> bytes{0x81, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8};

TEST(ByteReader, BigEndianReadsEveryWidthAlikeInBothForms) {
    // Entry Width - 1 holds the value of the first Width bytes, so each row adds one byte at the
    // low end.
    const std::uint64_t expected[] = {0x81,         0x8102,         0x810203,         0x81020304,
                                      0x8102030405, 0x810203040506, 0x81020304050607, 0x81020304050607F8};
    const auto check = [&]<std::size_t Width>() {
        EXPECT_EQ(bigEndian<Width>(bytes.data()), expected[Width - 1]) << "width " << Width;
        EXPECT_EQ(bigEndian(std::span(bytes).first(Width)), expected[Width - 1]) << "width " << Width;
    };
    // Expands W from 0 to 7 into calls for widths 1 to 8, as the width must be a compile-time
    // constant.
    [&]<std::size_t... W>(std::index_sequence<W...>) { (check.template operator()<W + 1>(), ...); }
    (std::make_index_sequence<8>{});
}

TEST(ByteReader, ReadsInOrderAndLeavesItsPlaceWhenAReadDoesNotFit) {
    ByteReader reader(bytes, 1);
    EXPECT_EQ(reader.u8(), 0x02);
    EXPECT_EQ(reader.u16(), 0x0304);
    EXPECT_EQ(reader.u32(), std::nullopt);  // three bytes are left
    EXPECT_EQ(reader.offset(), 4u);
    EXPECT_EQ(reader.u24(), 0x050607u);
    EXPECT_EQ(reader.remaining(), 1u);
    // One byte is left, so take(2) fails without using it up, and the next u8 still gets 0xF8.
    EXPECT_FALSE(reader.take(2));
    EXPECT_EQ(reader.u8(), 0xF8);
    EXPECT_EQ(reader.remaining(), 0u);
}

}  // namespace
}  // namespace tolva
