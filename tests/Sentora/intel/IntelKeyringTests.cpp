/*
 * Runs the service against the real Secret Service backend and checks where the Safe Browsing key
 * ends up. One test starts a private keyring and reads the key back through a separate tool, then
 * searches the files on disk for it; the other points the session bus at nothing and expects a
 * refusal that stores nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "intel/IntelFixture.h"
#include "support/PrivateKeyring.h"
#include "support/ScopedEnvironment.h"
#include "system/SecretServiceBackend.h"

namespace sentora {
namespace {

// The files under `folder` whose bytes hold `text`.
std::vector<std::filesystem::path> filesHolding(const std::filesystem::path& folder, const std::string& text) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra brackets around the first iterator keep this from being read as a function
        // declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(text) != std::string::npos) found.push_back(entry.path());
    }
    return found;
}

// The key goes to a real keyring on a bus of the test's own, as typed, and nowhere else: no
// configuration, cache or data file of the user holds it in the clear.
TEST(IntelKeyring, TheKeyIsKeptInTheSecretServiceAndInNoFile) {
    // Declared before the fixture, so the keyring outlives the service that talks to it.
    PrivateKeyring keyring;
    // start() gives a reason when no keyring can be run on this machine; the test is then skipped,
    // not failed.
    if (auto reason = keyring.start()) GTEST_SKIP() << *reason;
    testing::IntelFixture fixture;
    auto& intel = fixture.make(std::make_unique<SecretServiceBackend>());
    // The outer spaces are there to show that the key is not trimmed. The file search uses the
    // inner text, so a trimmed copy would be found too.
    const std::string key = " AIza-kept-in-the-keyring ";
    ASSERT_TRUE(intel.setSafeBrowsingKey(key));
    EXPECT_EQ(keyring.secretTool({"lookup", "service", ThreatIntelService::safeBrowsingService, "store",
                                  SecretServiceBackend::dataProtectionStore}),
              std::make_pair(0, key));
    EXPECT_EQ(intel.safeBrowsingKey(), key);
    EXPECT_TRUE(intel.status().safeBrowsingKeyStored);
    EXPECT_EQ(filesHolding(keyring.folder().path(), "kept-in-the-keyring"), std::vector<std::filesystem::path>{});
    EXPECT_EQ(filesHolding(fixture.folder.path(), "kept-in-the-keyring"), std::vector<std::filesystem::path>{});

    ASSERT_TRUE(intel.setSafeBrowsingKey(""));
    // An empty key removes the entry. This lookup leaves out the store attribute, so it would also
    // find a key left under another one.
    EXPECT_EQ(keyring.secretTool({"lookup", "service", ThreatIntelService::safeBrowsingService}).second, "");
    EXPECT_EQ(intel.safeBrowsingKey(), std::nullopt);
}

TEST(IntelKeyring, WithoutASecretServiceTheKeyIsRefusedWithASentence) {
    testing::IntelFixture fixture;
    const std::string nowhere = "unix:path=" + (fixture.folder / "no-bus").string();
    // Set before the backend is made, so that it cannot pick up the user's real bus. No socket
    // exists at this path.
    tolva::testing::ScopedEnvironment environment({{"DBUS_SESSION_BUS_ADDRESS", nowhere.c_str()}});
    auto& intel = fixture.make(std::make_unique<SecretServiceBackend>());
    const auto saved = intel.setSafeBrowsingKey("AIza-nowhere");
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.error().find("No Secret Service is running"), std::string::npos) << saved.error();
    EXPECT_FALSE(intel.status().safeBrowsingKeyStored);
    EXPECT_EQ(filesHolding(fixture.folder.path(), "AIza-nowhere"), std::vector<std::filesystem::path>{});
}

}  // namespace
}  // namespace sentora
