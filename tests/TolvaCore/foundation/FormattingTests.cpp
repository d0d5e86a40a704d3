/*
 * Checks the texts shown for byte counts and transfer rates, and how arguments fill the
 * placeholders of localised formats.
 */
#include <gtest/gtest.h>

#include "foundation/ByteCount.h"
#include "foundation/Localization.h"

namespace tolva {
namespace {

TEST(ByteCount, FileSizesUseDecimalUnitsWithOneFractionDigit) {
    // The unit is chosen with rounding in mind: 999,949 stays "999.9 kB", but 999,999 would round
    // to "1000.0 kB" and so becomes "1.0 MB". Plain bytes have no fraction, and 1 is singular.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0 bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1'000, "1.0 kB"},
        {1'500, "1.5 kB"},
        {999'949, "999.9 kB"},
        {999'999, "1.0 MB"},
        {12'345'678, "12.3 MB"},
        {1'234'567'890, "1.2 GB"},
        {5'000'000'000'000, "5.0 TB"},
        {UINT64_MAX, "18.4 EB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(fileSizeText(bytes), text) << bytes;
    EXPECT_EQ(transferRateText(0), "0 bytes/s");
    EXPECT_EQ(transferRateText(2'500'000), "2.5 MB/s");
}

TEST(Localization, FormatsPutArgumentsInTheirPlaceholders) {
    EXPECT_EQ(localizedFormat("Listed by %ld threat feeds (%@)", {"2", "Malware"}),
              "Listed by 2 threat feeds (Malware)");
    // Numbered placeholders pick arguments by position, counted from 1, so a translation can
    // reorder them.
    EXPECT_EQ(localizedFormat("%2$@ then %1$@", {"a", "b"}), "b then a");
    // "%%" gives one percent sign, and a placeholder without an argument becomes empty text.
    EXPECT_EQ(localizedFormat("100%% of %@ and %@", {"x"}), "100% of x and ");
    EXPECT_EQ(localizedFormat("a trailing %", {}), "a trailing %");
}

TEST(Localization, IntegersFillTheirPlaceholdersInPlainDigits) {
    const std::string app = "Mail";
    EXPECT_EQ(formatted("%@ was used %lld times", {app, 1234567}), "Mail was used 1234567 times");
    // The largest unsigned value must not turn into -1, although "%lld" names a signed type in C.
    EXPECT_EQ(formatted("%lld, %lld", {-5, std::uint64_t{18'446'744'073'709'551'615u}}), "-5, 18446744073709551615");
    EXPECT_EQ(formatted("%2$lld before %1$@", {"b", 2}), "2 before b");
}

}  // namespace
}  // namespace tolva
