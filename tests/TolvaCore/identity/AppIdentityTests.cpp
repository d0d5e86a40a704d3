/*
 * Pins down how an AppIdentity turns into a key, a display name and JSON. appKey passes a signing
 * ID through the helper suffix rule of IdentityNormalizer, or the path through its folder rules
 * when there is no signing ID, so helpers and updated versions share one key. The tables pair an
 * input with its expected text. Rows that come back unchanged mark where a rule ends, so they
 * matter as much as the folded ones.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "identity/AppIdentity.h"
#include "identity/IdentityNormalizer.h"

namespace tolva {
namespace {

AppIdentity unsignedAt(std::string path) {
    return AppIdentity{std::nullopt, std::nullopt, std::move(path), false, false};
}

TEST(AppIdentity, AppKeyFoldsHelpersAndVersionFolders) {
    struct Case {
        std::optional<std::string> signingID, teamID;
        std::string path, key;
    };
    // The prefix shows where the key came from: team and signing ID, a signing ID without a team,
    // or the path. A team without a signing ID is not enough, so IGNORED leaves no trace.
    const Case cases[] = {
        {"com.example.Browser.helper", "ABCDE12345", "/x", "ABCDE12345:com.example.Browser"},
        {"curl", std::nullopt, "/usr/bin/curl", "system:curl"},
        {std::nullopt, std::nullopt, "/opt/homebrew/Cellar/node/20.1.0/bin/node",
         "path:/opt/homebrew/Cellar/node/*/bin/node"},
        {std::nullopt, "IGNORED", "/usr/bin/x", "path:/usr/bin/x"},
        // Longer than the key's room on the stack.
        {"com." + std::string(200, 'a') + ".helper", "ABCDE12345", "/x", "ABCDE12345:com." + std::string(200, 'a')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((AppIdentity{c.signingID, c.teamID, c.path, true, false}.appKey()), c.key) << c.path;
    }
    EXPECT_EQ(AppIdentity::unknown.appKey(), "path:unknown");
}

TEST(IdentityNormalizer, ParentBundleKeyRemovesOnlyHelperSuffixes) {
    // The suffix is matched in lower case and may carry a further part such as Renderer, but GPU2,
    // with its digit, keeps the whole ID. Repeated suffixes go at once: a.helper.helper gives a,
    // not a.helper.
    const std::pair<const char*, const char*> cases[] = {
        {"com.example.Browser.helper", "com.example.Browser"},
        {"com.example.Browser.helper.Renderer", "com.example.Browser"},
        {"com.example.Browser.helper.GPU2", "com.example.Browser.helper.GPU2"},
        {"com.example.Browser.Helper", "com.example.Browser.Helper"},
        {".helper", ".helper"},
        {"a.helper.helper", "a"},
        {".helper.helper", ""},  // the leftmost suffix start counts, even with nothing before it
        {"com.example.helpers", "com.example.helpers"},
        {"", ""},
    };
    for (const auto& [id, parent] : cases) EXPECT_EQ(IdentityNormalizer::parentBundleKey(id), parent) << id;
}

TEST(IdentityNormalizer, NormalizedPathFoldsVersionBuildAndDeviceFolders) {
    // A version folds to * only in certain surroundings, such as below a versions folder, so
    // /opt/tool/1.2.3 stays. A DerivedData folder loses its 28 lower-case letters, while 19
    // letters, a digit or a capital keep the suffix. A device UUID folds only if CoreSimulator
    // stands in the path, before or after it.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/homebrew/Cellar/node/20.1.0/bin/node", "/opt/homebrew/Cellar/node/*/bin/node"},
        {"/usr/local/Caskroom/tool/3.2/tool", "/usr/local/Caskroom/tool/*/tool"},
        {"/home/linuxbrew/.linuxbrew/Cellar/x/1.0/bin/x", "/home/linuxbrew/.linuxbrew/Cellar/x/*/bin/x"},
        {"/opt/tool/Cellar/node/20.1.0/bin/node", "/opt/tool/Cellar/node/20.1.0/bin/node"},
        {"/Users/me/homebrew/Cellar/x/1.0/bin/x", "/Users/me/homebrew/Cellar/x/*/bin/x"},
        {"Cellar/x/1.0", "Cellar/x/1.0"},
        {"/opt/homebrew/Cellar/x", "/opt/homebrew/Cellar/x"},
        {"/Users/me/DerivedData/My-App-abcdefghijklmnopqrstuvwxyzab/Build/x", "/Users/me/DerivedData/My-App/Build/x"},
        {"/DerivedData/App-abcdefghijklmnopqrs/x", "/DerivedData/App-abcdefghijklmnopqrs/x"},  // 19 letters
        {"/DerivedData/App-abcdefghijklmnopqrs1/x", "/DerivedData/App-abcdefghijklmnopqrs1/x"},
        {"/DerivedData/App-Abcdefghijklmnopqrst/x", "/DerivedData/App-Abcdefghijklmnopqrst/x"},
        {"/CoreSimulator/Devices/0A1B2C3D-0000-4000-8000-ABCDEFABCDEF/x", "/CoreSimulator/Devices/*/x"},
        {"/Devices/0a1b2c3d-0000-4000-8000-abcdefabcdef/CoreSimulator", "/Devices/*/CoreSimulator"},
        {"/Devices/0A1B2C3D-0000-4000-8000-ABCDEFABCDEF/x", "/Devices/0A1B2C3D-0000-4000-8000-ABCDEFABCDEF/x"},
        {"/Users/me/.nvm/versions/node/20.11.1/bin/node", "/Users/me/.nvm/versions/node/*/bin/node"},
        {"/Library/Frameworks/Tool.framework/Versions/3.12/bin/tool",
         "/Library/Frameworks/Tool.framework/Versions/*/bin/tool"},
        {"/opt/tool/1.2.3/bin/tool", "/opt/tool/1.2.3/bin/tool"},
        {"/versions/v1.2-beta/x/2.0/y", "/versions/*/x/*/y"},
        {"", ""},
        {"/", "/"},
    };
    for (const auto& [path, folded] : cases) EXPECT_EQ(IdentityNormalizer::normalizedPath(path), folded) << path;
}

TEST(IdentityNormalizer, VersionComponentsUseTheUnicodeNumericProperty) {
    // Numeric is wider than decimal digits: ² and ½ count too. These are multi-byte characters in
    // UTF-8, so a bytewise digit test would turn them down.
    for (const char* yes : {"20.1.0", "1.2.3-beta+7", "v2.0", "V2.0", "١.٢", "².3", "1.½"}) {
        EXPECT_TRUE(IdentityNormalizer::isVersionComponent(yes)) << yes;
    }
    // A dot between two numeric parts is required, so 20 alone is no version.
    for (const char* no : {"20", "1..2", "1.2_1", "v", "", "1.", "a.b"}) {
        EXPECT_FALSE(IdentityNormalizer::isVersionComponent(no)) << no;
    }
    EXPECT_TRUE(IdentityNormalizer::isVersionComponent("-1.2+"));  // empty pieces around - and + are dropped
}

TEST(AppIdentity, DisplayNamePrefersTheInnermostBundleThenAMeaningfulComponent) {
    struct Case {
        std::optional<std::string> signingID;
        std::string path, name;
    };
    // Without a bundle the search runs from the end of the path: for /opt/node/versions/20.1.0/bin
    // it passes over bin, the version and versions, and stops at node. If no component qualifies,
    // the last one is used, as for /1.2.3. The signing ID stands in for /, which has no
    // components. The .app ending is case-sensitive, so Tool.App is no bundle.
    const Case cases[] = {
        {std::nullopt, "/Applications/Xcode.app/Contents/Developer/Applications/Simulator.app/Contents/MacOS/Simulator",
         "Simulator"},
        {std::nullopt, "/usr/local/lib/node_modules/tool/bin", "tool"},
        {std::nullopt, "/usr/libexec", "usr"},
        {std::nullopt, "/1.2.3", "1.2.3"},
        {"com.example.x", "/", "com.example.x"},
        {std::nullopt, "", ""},
        {std::nullopt, "/opt/node/versions/20.1.0/bin", "node"},
        {std::nullopt, "/opt/tool/٣rd/bin", "tool"},
        {std::nullopt, "/usr/bin/curl", "curl"},
        {std::nullopt, "/Tool.App/x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((AppIdentity{c.signingID, std::nullopt, c.path, false, false}.displayName()), c.name) << c.path;
    }
}

TEST(AppIdentity, EqualityAndHashingTakeEveryField) {
    const AppIdentity valid{"com.example.x", "TEAM", "/x", false, false};
    AppIdentity invalid = valid;
    invalid.signatureInvalid = true;
    EXPECT_NE(valid, invalid);
    // Unequal values may legally share a hash, so this asks more than std::hash promises, to show
    // that the flag is mixed in.
    EXPECT_NE(std::hash<AppIdentity>{}(valid), std::hash<AppIdentity>{}(invalid));
    // The key leaves the flag out: an app keeps its key when its signature turns invalid.
    EXPECT_EQ(valid.appKey(), invalid.appKey());
    EXPECT_EQ(unsignedAt("/a"), unsignedAt("/a"));
}

TEST(AppIdentity, JSONFormLeavesOutAbsentKeysAndRequiresTheRest) {
    const AppIdentity identity{"com.example.x", std::nullopt, "/Applications/X.app/Contents/MacOS/X", true, false};
    const std::string json = JSON::textOf(JSON::encode(identity));
    // Comparing the whole text fixes the order of the keys too.
    EXPECT_EQ(json,
              R"({"signingID":"com.example.x","path":"/Applications/X.app/Contents/MacOS/X","isPlatformBinary":true,)"
              R"("signatureInvalid":false})");
    EXPECT_EQ(JSON::decode<AppIdentity>(JSON::bytesOf(json)), identity);

    // For an optional field null reads as absent, and the unknown key is ignored.
    const auto withNullTeam = JSON::decode<AppIdentity>(
        JSON::bytesOf(R"({"teamID":null,"path":"/x","isPlatformBinary":false,"signatureInvalid":true,"extra":1})"));
    ASSERT_TRUE(withNullTeam);
    EXPECT_FALSE(withNullTeam->teamID);
    EXPECT_TRUE(withNullTeam->signatureInvalid);

    // A wrong type fails the whole decode, even in an optional field such as signingID, and 0 does
    // not pass for false.
    for (const char* bad :
         {R"({"path":"/x","isPlatformBinary":false})", R"({"path":"/x","isPlatformBinary":0,"signatureInvalid":false})",
          R"({"path":null,"isPlatformBinary":false,"signatureInvalid":false})",
          R"({"signingID":5,"path":"/x","isPlatformBinary":false,"signatureInvalid":false})", R"(["/x"])"}) {
        EXPECT_FALSE(JSON::decode<AppIdentity>(JSON::bytesOf(bad))) << bad;
    }
}

}  // namespace
}  // namespace tolva
