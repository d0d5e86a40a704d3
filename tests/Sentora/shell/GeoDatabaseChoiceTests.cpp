#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "shell/GeoDatabaseChoice.h"
#include "support/CaseName.h"
#include "support/TestPaths.h"

namespace sentora {
namespace {

namespace fs = std::filesystem;

// A copy placed in the shipped ("bundled") or downloaded ("updated") folder: its name and its
// build epoch (0: a file that is no MaxMind DB).
struct Copy {
    const char* folder;
    const char* name;
    int epoch;
};

struct ChoiceCase {
    const char* name;
    std::vector<Copy> copies;
    bool updatedFolderExists;
    std::optional<std::string> expected;  // "<folder>/<name>"
};

class GeoDatabaseChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(GeoDatabaseChoiceTest, PicksTheNewestCopyAndTheEarlierOnATie) {
    const fs::path root = fs::path(testing::TempDir()) / ("geo-choice-" + std::string(GetParam().name));
    fs::remove_all(root);
    fs::create_directories(root / "bundled");
    if (GetParam().updatedFolderExists) fs::create_directories(root / "updated");
    for (const auto& copy : GetParam().copies) {
        const auto target = root / copy.folder / (std::string(copy.name) + ".mmdb");
        if (copy.epoch == 0) {
            std::ofstream(target) << "not a database";
        } else {
            fs::copy_file(fs::path(SENTORA_TEST_MMDB) / ("epoch-" + std::to_string(copy.epoch) + ".mmdb"), target);
        }
    }
    const auto chosen = GeoDatabaseChoice::newest(GeoDatabaseChoice::cityNames,
                                                  {.bundled = root / "bundled", .updated = root / "updated"});
    if (GetParam().expected) {
        ASSERT_TRUE(chosen);
        EXPECT_EQ(fs::relative(*chosen, root).replace_extension().string(), *GetParam().expected);
    } else {
        EXPECT_FALSE(chosen);
    }
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, GeoDatabaseChoiceTest,
    testing::Values(
        ChoiceCase{"none", {}, true, std::nullopt},
        ChoiceCase{"onlyGeoLiteShipped", {{"bundled", "GeoLite2-City", 100}}, true, "bundled/GeoLite2-City"},
        ChoiceCase{"onlyGeoLiteUpdated", {{"updated", "GeoLite2-City", 100}}, true, "updated/GeoLite2-City"},
        ChoiceCase{"tieKeepsTheShippedCopy",
                   {{"bundled", "dbip-city-lite", 100}, {"updated", "dbip-city-lite", 100}},
                   true,
                   "bundled/dbip-city-lite"},
        ChoiceCase{"newerUpdateWins",
                   {{"bundled", "dbip-city-lite", 100}, {"updated", "dbip-city-lite", 200}},
                   true,
                   "updated/dbip-city-lite"},
        ChoiceCase{"unreadableUpdateNeverWins",
                   {{"bundled", "dbip-city-lite", 100}, {"updated", "dbip-city-lite", 0}},
                   true,
                   "bundled/dbip-city-lite"},
        ChoiceCase{"laterNameWinsWhenNewer",
                   {{"bundled", "dbip-city-lite", 100}, {"bundled", "GeoLite2-City", 200}},
                   true,
                   "bundled/GeoLite2-City"},
        ChoiceCase{"noUpdatedFolder", {{"bundled", "GeoLite2-City", 100}}, false, "bundled/GeoLite2-City"}),
    caseName);

}  // namespace
}  // namespace sentora
