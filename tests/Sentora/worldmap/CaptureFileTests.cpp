/*
 * Feeds fixed traffic into a store, exports it as a capture, saves that to disk and compares the
 * result with a stored golden file. Both files pass through jq first, so key order and indentation
 * don't matter but values do. It also covers a save that can't succeed and the suggested file
 * names.
 */
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <fstream>

#include "Command.h"
#include "connections/StoreFixture.h"
#include "support/Fixtures.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"
#include "traffic/CaptureExport.h"
#include "worldmap/CaptureFile.h"

namespace sentora {
namespace {

// The document as jq sorts and indents it: two files that say the same read the same.
std::string sorted(const std::filesystem::path& file) {
    // The -S option sorts object keys but leaves arrays in order, so reordered list entries still
    // count as a difference. When jq fails, its output or the error is returned as the text, which
    // puts the reason into the test's failure message.
    const auto run = tolva::platform::runCommand({"/usr/bin/jq", "-S", ".", file.string()});
    return run && run->status == 0 ? run->output : "jq failed: " + (run ? run->output : run.error().message());
}

// Two apps' destinations, one of them blocked and one without a location, exported for the busiest
// app: the file is the golden one, key for key and value for value.
TEST(CaptureFile, AnExportOfTheStoreIsTheGoldenFile) {
    if (!std::filesystem::exists("/usr/bin/jq")) GTEST_SKIP() << "needs jq (scripts/setup installs it)";
    StoreFixture fixture{{
        {"192.0.2.1", tolva::GeoResult{.coord = {52.52, 13.405}, .city = "Berlin", .country = "DE"}},
        {"192.0.2.2", tolva::GeoResult{.coord = {40.7128, -74.006}, .city = "New York", .country = "US"}},
    }};
    // The ids are random on each run while the golden file is fixed, so the export can match only
    // if it leaves them out. The stats event reuses the first id to add its byte counts to that
    // connection.
    const tolva::UUID first = tolva::UUID::random(), second = tolva::UUID::random();
    fixture.ingest({
        {.flow = first, .host = "api.example.com", .ip = "192.0.2.1", .at = 1'700'000'000},
        {.kind = tolva::FlowEvent::Kind::stats,
         .flow = first,
         .host = "api.example.com",
         .ip = "192.0.2.1",
         .in = 4'000,
         .out = 1'200,
         .at = 1'700'000'002},
        {.flow = second, .host = "api.example.com", .ip = "192.0.2.1", .in = 300, .out = 100, .at = 1'700'000'004.25},
        {.kind = tolva::FlowEvent::Kind::blocked,
         .host = "ads.tracker.example",
         .ip = "192.0.2.2",
         .verdict = tolva::Action::deny,
         .at = 1'700'000'005},
        {.ip = "198.51.100.9", .port = 8443, .at = 1'700'000'007},
        {.app = "wget", .host = "other.example", .ip = "192.0.2.2", .at = 1'700'000'001},
    });
    const auto capture = fixture.store.captureExport("This Mac", std::nullopt, 48.86, 2.35);
    ASSERT_TRUE(capture);
    tolva::testing::TemporaryFolder folder;
    const auto path = folder / "curl-capture.json";
    ASSERT_TRUE(CaptureFile::save(*capture, QString::fromStdString(path.string())));
    const auto golden = std::filesystem::path(TOLVA_TEST_FIXTURES) / "worldmap" / "capture-golden.json";
    EXPECT_EQ(sorted(path), sorted(golden));

    // The parent folder doesn't exist, so saving has to report an error with a message instead of
    // creating the folder.
    const auto refused = CaptureFile::save(*capture, QString::fromStdString((folder / "missing" / "x.json").string()));
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().empty());
    EXPECT_EQ(CaptureFile::suggestedName("curl"), "curl-capture.json");
    // An empty app name is replaced by "capture", so the file name doesn't start with a bare
    // hyphen.
    EXPECT_EQ(CaptureFile::suggestedName(""), "capture-capture.json");
}

}  // namespace
}  // namespace sentora
