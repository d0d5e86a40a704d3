/*
 * Checks the table that maps symbol names to files, and the drawing of those files as pictures
 * with a vertical colour gradient. Both tests skip when the symbol files are absent, so a pass
 * without them says nothing about the artwork.
 */
#include <gtest/gtest.h>

#include <set>

#include "kit/KitResources.h"
#include "kit/SymbolArtwork.h"
#include "kit/SymbolTable.h"

namespace sentora {
namespace {

TEST(SymbolTable, NamesEachSymbolOnceAndEveryFileIsThere) {
    const auto folder = KitResources::folder("Symbols");
    if (!folder) GTEST_SKIP() << "the symbol files are not in the build (scripts/setup fetches them)";
    std::set<std::string_view> seen;
    for (const auto& entry : SymbolTable::entries()) {
        // insert reports false in second when the name is already in the set, which is how a
        // duplicate entry shows up.
        EXPECT_TRUE(seen.insert(entry.symbol).second) << entry.symbol << " twice";
        EXPECT_TRUE(std::filesystem::exists(*folder / SymbolTable::relativePath(entry.file)))
            << entry.symbol << " -> " << SymbolTable::relativePath(entry.file);
    }
    EXPECT_EQ(SymbolTable::relativePath(*SymbolTable::file("shield.fill")), "material/shield-fill.svg");
    EXPECT_EQ(SymbolTable::relativePath(*SymbolTable::file("brain")), "lucide/brain.svg");
    EXPECT_FALSE(SymbolTable::file("no.such.symbol"));
}

TEST(SymbolArtwork, FillsTheGlyphTopToBottomAndDrawsNothingForAnUnknownName) {
    SymbolArtwork artwork(KitResources::folder("Symbols"));
    if (!artwork.knows("shield.fill")) GTEST_SKIP() << "the symbol files are not in the build";
    const auto image = artwork.render("shield.fill", 48, QColor(255, 0, 0), QColor(0, 0, 255));
    ASSERT_EQ(image.size(), QSize(48, 48));
    // The shield's middle column, near its top and its bottom.
    QColor upper;
    // A default QColor is invalid, which marks that no solid pixel has been found yet.
    QColor lower;
    for (int y = 0; y < 48; ++y) {
        const QColor pixel = image.pixelColor(24, y);
        // Empty and half-covered edge pixels are passed over. Of the solid ones, upper keeps the
        // first and lower is overwritten until the last, so they end as the glyph's topmost and
        // bottommost colours in this column.
        if (pixel.alpha() < 250) continue;
        if (!upper.isValid()) upper = pixel;
        lower = pixel;
    }
    ASSERT_TRUE(upper.isValid());
    EXPECT_GT(upper.red(), upper.blue());
    EXPECT_GT(lower.blue(), lower.red());
    EXPECT_TRUE(artwork.render("no.such.symbol", 48, Qt::white, Qt::white).isNull());
}

}  // namespace
}  // namespace sentora
