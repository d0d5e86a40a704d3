/*
 * Checks how byte counts and rates are written as text, with the default locale pinned first and
 * put back at the end.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <limits>

#include "kit/ByteCount.h"

namespace sentora {
namespace {

TEST(ByteCount, WritesDecimalUnitsAndCapsAtTheSignedRange) {
    const QLocale previous;
    // The expected texts use a point as decimal separator, so the locale must be fixed first.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},    {999, "999 bytes"},      {1'000, "1.0 kB"},
        {1'500, "1.5 kB"}, {12'345'678, "12.3 MB"}, {std::numeric_limits<std::uint64_t>::max(), "9.2 EB"},
    };
    // The largest unsigned value, about 18.4 EB, comes out as 9.2 EB, the signed maximum.
    for (const auto& entry : cases) {
        EXPECT_EQ(ByteCount::text(entry.bytes), entry.text) << entry.bytes;
    }
    EXPECT_EQ(ByteCount::rate(0), "0 bytes/s");
    EXPECT_EQ(ByteCount::rate(2'500'000), "2.5 MB/s");
    QLocale::setDefault(previous);
}

}  // namespace
}  // namespace sentora
