/*
 * Checks that a request made without a shared container is answered with an empty page list and
 * leaves the disk alone: the fallback path lies inside a temporary folder, so a file made there
 * would be noticed.
 */
#include <gtest/gtest.h>

#include "SafariWebExtensionHandler.h"
#include "support/TemporaryFolder.h"

namespace tolva {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(SafariWebExtensionHandler, WithoutASharedFolderTouchesNoFileAndAnswersAnEmptyList) {
    const testing::TemporaryFolder folder;
    const SystemClock clock;
    const SafariWebExtensionHandler handler(platform::AppGroupContainer(std::nullopt, folder / "absent"), clock);
    EXPECT_EQ(handler.beginRequest(bytesOf(R"({"hostAccess":true})")), R"({"pages":[]})");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace tolva
