#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "ResourceLocator.h"
#include "json/JSON.h"
#include "shields/BlocklistParser.h"
#include "shields/Shield.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

TEST(Shield, RawValuesAreTheCaseNamesReadExactly) {
    const std::pair<const char*, std::optional<Shield>> cases[] = {
        {"nsfw", Shield::nsfw},
        {"adsTrackers", Shield::adsTrackers},
        {"socialMedia", Shield::socialMedia},
        {"AdsTrackers", std::nullopt},
        {"ads", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, shield] : cases) EXPECT_EQ(fromRawValue<Shield>(text), shield) << text;
    EXPECT_EQ(JSON::textOf(JSON::encode(std::vector{Shield::malwareScams, Shield::gaming})),
              R"(["malwareScams","gaming"])");
}

TEST(Shield, PseudoRuleIdentifiersFollowTheDeclaredOrder) {
    const char* expected[] = {"B10C0000-0000-4000-8000-000000000101", "B10C0000-0000-4000-8000-000000000102",
                              "B10C0000-0000-4000-8000-000000000103", "B10C0000-0000-4000-8000-000000000104",
                              "B10C0000-0000-4000-8000-000000000105", "B10C0000-0000-4000-8000-000000000106",
                              "B10C0000-0000-4000-8000-000000000107"};
    const auto shields = allCases<Shield>();
    ASSERT_EQ(shields.size(), std::size(expected));
    for (std::size_t i = 0; i < shields.size(); ++i) {
        EXPECT_EQ(Shields::ruleID(shields[i]).uuidString(), expected[i]);
        EXPECT_EQ(Shields::fromRuleID(*UUID::parse(expected[i])), shields[i]);
    }
    EXPECT_EQ(Shields::safariOnlyRuleID.uuidString(), "B10C0000-0000-4000-8000-000000000150");
    for (const char* other : {"B10C0000-0000-4000-8000-000000000150", "B10C0000-0000-4000-8000-000000000002",
                              "B10C0000-0000-4000-8000-000000000108"}) {
        EXPECT_EQ(Shields::fromRuleID(*UUID::parse(other)), std::nullopt) << other;
    }
}

TEST(Shield, GroupsOfShields) {
    EXPECT_EQ(std::vector(Shields::childSafetyShields.begin(), Shields::childSafetyShields.end()),
              (std::vector{Shield::nsfw, Shield::gambling, Shield::drugs, Shield::gaming}));
    for (const Shield shield : allCases<Shield>()) {
        const bool expected = shield != Shield::adsTrackers && shield != Shield::malwareScams;
        EXPECT_EQ(Shields::activatesBypassGuard(shield), expected) << rawValue(shield);
    }
}

TEST(Shield, SourcesFollowThePublishersAddressShapes) {
    const auto ids = [](Shield shield) {
        std::vector<std::string> result;
        for (const auto& source : Shields::sources(shield)) result.push_back(source.id);
        return result;
    };
    EXPECT_EQ(ids(Shield::nsfw), (std::vector<std::string>{"dravik-nsfw", "oisd-nsfw"}));
    EXPECT_EQ(ids(Shield::gambling), (std::vector<std::string>{"dravik-gambling.medium"}));
    EXPECT_EQ(ids(Shield::drugs), (std::vector<std::string>{"blp-drugs"}));
    EXPECT_EQ(ids(Shield::gaming), (std::vector<std::string>{"blp-fortnite"}));
    EXPECT_EQ(ids(Shield::adsTrackers), (std::vector<std::string>{"dravik-pro"}));
    EXPECT_EQ(ids(Shield::malwareScams), (std::vector<std::string>{"dravik-tif.mini", "urlhaus"}));
    EXPECT_EQ(ids(Shield::socialMedia), (std::vector<std::string>{"quennel-social"}));

    const auto& nsfw = Shields::sources(Shield::nsfw);
    EXPECT_TRUE(nsfw[0].url.ends_with("/main/wildcard/nsfw-onlydomains.txt")) << nsfw[0].url;
    EXPECT_EQ(nsfw[0].licence, "GPL-3.0");
    EXPECT_TRUE(nsfw[1].url.ends_with("/domainswild")) << nsfw[1].url;
    EXPECT_TRUE(Shields::sources(Shield::drugs)[0].url.ends_with("/drugs.txt"));
    EXPECT_TRUE(Shields::sources(Shield::malwareScams)[1].url.ends_with("/downloads/hostfile/"));
    EXPECT_TRUE(Shields::sources(Shield::socialMedia)[0].url.ends_with("/master/alternates/social-only/hosts"));

    const auto& guard = Shields::bypassGuardSource();
    EXPECT_EQ(guard.id, "dravik-doh");
    EXPECT_TRUE(guard.url.ends_with("/wildcard/doh-onlydomains.txt"));
    for (const Shield shield : allCases<Shield>()) {
        for (const auto& source : Shields::sources(shield)) {
            EXPECT_NE(source, guard);
            EXPECT_TRUE(source.url.starts_with("https://") && source.homepage.starts_with("https://")) << source.id;
        }
    }
}

class CuratedNames : public testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("tolva-curated-" + std::to_string(::getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void write(const std::string& file, std::string_view contents) {
        std::ofstream(folder_ / file, std::ios::binary) << contents;
    }
    platform::ResourceLocator resources() const { return platform::ResourceLocator({folder_}); }

    std::filesystem::path folder_;
};

TEST_F(CuratedNames, OnlyGamingReadsItsShippedList) {
    const std::string list = "# comment\n0.0.0.0 Games.Example.\n||play.example.net^\n";
    for (const Shield shield : allCases<Shield>()) write(std::string(rawValue(shield)) + "-curated.txt", list);
    write("gaming-curated.txt", list);

    EXPECT_EQ(Shields::curatedNames(Shield::gaming, resources()),
              (std::vector<std::string>{"games.example", "play.example.net"}));
    for (const Shield shield : allCases<Shield>()) {
        if (shield == Shield::gaming) continue;
        EXPECT_TRUE(Shields::curatedNames(shield, resources()).empty()) << rawValue(shield);
    }
}

TEST_F(CuratedNames, AMissingOrMalformedListGivesNoNames) {
    EXPECT_TRUE(Shields::curatedNames(Shield::gaming, resources()).empty());
    write("gaming-curated.txt", "games.example\n\xC3\x28.example\n");
    EXPECT_TRUE(Shields::curatedNames(Shield::gaming, resources()).empty());
    EXPECT_TRUE(Shields::curatedNames(Shield::gaming, platform::ResourceLocator({folder_ / "absent"})).empty());
}

TEST(Shield, TheShippedGamingListParsesWhole) {
    const platform::ResourceLocator shipped({std::filesystem::path(TOLVA_TEST_RESOURCES) / "TolvaCore"});
    const auto names = Shields::curatedNames(Shield::gaming, shipped);
    EXPECT_NE(std::ranges::find(names, "roblox.com"), names.end());
    // Every non-comment line made it through the parser: none is silently dropped.
    std::ifstream file(*shipped.resource("gaming-curated", "txt"));
    std::size_t entries = 0;
    for (std::string line; std::getline(file, line);) entries += !line.empty() && line.front() != '#';
    EXPECT_EQ(names.size(), entries);
}

}  // namespace
}  // namespace tolva
