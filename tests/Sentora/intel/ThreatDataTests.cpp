/*
 * Checks how threat lists on disk become data the program can query: version texts are reduced for
 * look-ups, downloaded bodies are judged before they may replace a cached copy, and cached files
 * are loaded into indexes. The fixture gives each test its own temporary folder with an
 * `IntelCache` inside it, and a fixed `now` against which file ages are set. Tests write feed
 * files first and then call `ThreatData::load`, whose second argument supplies earlier parts when
 * a file can't be read. The last test compares the range merging with the external `iprange` tool.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DpkgDatabase.h"
#include "intel/FeedPlausibility.h"
#include "intel/InstalledApps.h"
#include "intel/IntelCache.h"
#include "intel/IntelFixture.h"
#include "intel/ThreatData.h"
#include "support/PipedProcess.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

using tolva::ThreatFeed;

using testing::setAge;
using testing::writeFile;

// The span only borrows the text, so the text must live until the call that takes the span has
// returned. String literals and the case tables here do.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

const ThreatFeed& feed(std::string_view id) {
    for (const auto& feed : ThreatFeed::builtIn()) {
        if (feed.id == id) return feed;
    }
    // The Tor and open-proxy lists are asked for by name, apart from the loop over `builtIn()`.
    // Any id that reaches this line and isn't the Tor one gives the open-proxy feed, so a new id
    // used in these tests has to be in `builtIn()` or get its own branch.
    return id == ThreatFeed::torExits().id ? ThreatFeed::torExits() : ThreatFeed::openProxies();
}

TEST(UpstreamVersion, DropsEpochRevisionAndRepackagingMarks) {
    // The cut for the revision is at the last hyphen, not the first: "2:1.0-rc1-2" loses "2:" and
    // "-2" and keeps "1.0-rc1". "5.0~deb12u1" has no hyphen and is cut at the tilde, and "+dfsg"
    // goes along with the revision after it.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"115.9.0esr-1~deb12u1", "115.9.0esr"},
        {"1:3.0.18-1~deb12u2", "3.0.18"},
        {"2.4.1+dfsg-3", "2.4.1"},
        {"5.0~deb12u1", "5.0"},
        {"1.2.3", "1.2.3"},
        {"2:1.0-rc1-2", "1.0-rc1"},
    };
    for (const auto& [debian, upstream] : cases) EXPECT_EQ(upstreamVersion(debian), upstream) << debian;
}

TEST(InstalledApps, MetadataVersionsOfFlatpaksAndSnaps) {
    // The first release in the text counts, and its version is found even when another attribute
    // stands before it. "120" comes second and is ignored.
    EXPECT_EQ(SystemInstalledApps::metainfoVersion(
                  R"(<component><releases><release date="2024-01-02" version="121.0.1"/><release version="120"/>)"),
              "121.0.1");
    EXPECT_EQ(SystemInstalledApps::metainfoVersion("<release version='3.0' type='stable'>"), "3.0");
    EXPECT_EQ(SystemInstalledApps::metainfoVersion("<component><name>x</name></component>"), std::nullopt);
    EXPECT_EQ(SystemInstalledApps::snapVersion("name: vlc\nversion: '3.0.20'\nsummary: x\n"), "3.0.20");
    EXPECT_EQ(SystemInstalledApps::snapVersion("name: vlc\n"), std::nullopt);
}

// A program is found through the package that lists it, at the package's installed version; a
// program outside every package, and a Flatpak app without metadata, are passed over.
TEST(InstalledApps, FindsThePackageThatListsTheProgramAndItsVersion) {
    tolva::testing::TemporaryFolder folder;
    const auto admin = folder / "dpkg";
    writeFile(admin / "info/firefox-esr.list", "/.\n/usr\n/usr/lib/firefox-esr/firefox-esr\n");
    // The second package was removed but its configuration files remain, so dpkg still has a
    // record of it with a version.
    writeFile(
        admin / "status",
        "Package: firefox-esr\nStatus: install ok installed\nArchitecture: amd64\nVersion: 115.9.0esr-1~deb12u1\n\n"
        "Package: removed\nStatus: deinstall ok config-files\nVersion: 1.0-1\n\n");
    writeFile(folder / "flatpak/org.videolan.VLC/current/active/files/share/metainfo/org.videolan.VLC.metainfo.xml",
              R"(<releases><release version="3.0.20" date="2023-11-01"/></releases>)");
    SystemInstalledApps apps(
        std::make_shared<tolva::platform::DpkgDatabase>(admin, folder.path()),
        {.dpkgStatus = admin / "status", .flatpakApps = folder / "flatpak", .snaps = folder / "snap"});
    // The Flatpak entries have paths that no package lists, so their answer can only come from the
    // metadata under the app's id. The id "../../etc" would lead out of the Flatpak folder if it
    // were joined to the path, and it has to give no app.
    const std::vector<tolva::AppIdentity> identities = {
        {.signingID = "firefox-esr", .path = "/usr/lib/firefox-esr/firefox-esr"},
        {.path = "/home/sam/bin/tool"},
        {.signingID = "org.videolan.VLC", .teamID = "flatpak", .path = "/app/bin/vlc"},
        {.signingID = "../../etc", .teamID = "flatpak", .path = "/app/bin/x"},
        {.signingID = "org.example.Missing", .teamID = "flatpak", .path = "/app/bin/y"},
    };
    // Answers stand at the same positions as the identities, with an empty one for each program
    // passed over. The first version is the status file's "115.9.0esr-1~deb12u1" after the
    // upstream cut.
    const std::vector<std::optional<InstalledApp>> expected = {
        InstalledApp{"firefox-esr", "115.9.0esr"},
        std::nullopt,
        InstalledApp{"org.videolan.VLC", "3.0.20"},
        std::nullopt,
        std::nullopt,
    };
    EXPECT_EQ(apps.find(identities), expected);
}

// A captive-portal page, an empty answer or a list with nothing the service can read never
// replaces the cached copy.
TEST(FeedPlausibility, OnlyAListOfTheFeedsOwnKindIsPlausible) {
    struct Case {
        std::string_view feed;
        std::string_view body;
        bool plausible;
    };
    // Plausibility depends on the feed as well as the body: "evil.example" is an entry for a host
    // list, but the Feodo list holds addresses, so there it counts as nothing readable. Comments
    // alone don't make a list plausible either.
    const Case cases[] = {
        {"urlhaus", "# URLhaus\n127.0.0.1 evil.example\n", true},
        {"urlhaus", "", false},
        {"urlhaus", "  <!DOCTYPE html><html><body>Sign in to the hotel Wi-Fi</body></html>", false},
        {"urlhaus", "# only comments\n\n", false},
        {"feodo", "198.51.100.7\n", true},
        {"feodo", "evil.example\n", false},
        {"spamhaus-drop", "203.0.113.0/24 ; SBL1\n", true},
        {"phishing-army", "phish.example\n", true},
        {"openphish", "https://phish.example/login\n", true},
        {"tor-exits", "# comment\n185.220.101.1\n", true},
        {"tor-exits", "ExitNode 1234\n", false},
        {"firehol-proxies", "# netset\n1.2.3.0/24\n", true},
        {"firehol-proxies", "no ranges\n", false},
        {"urlhaus", "\xff\xfe binary", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeedPlausibility::isPlausibleFeed(feed(c.feed), bytes(c.body)), c.plausible)
            << c.feed << ": " << c.body;
    }
    EXPECT_TRUE(FeedPlausibility::isPlausibleCatalogue(bytes(R"({"vulnerabilities": [{"cveID": "CVE-2024-1"}]})")));
    EXPECT_FALSE(FeedPlausibility::isPlausibleCatalogue(bytes(R"({"vulnerabilities": []})")));
    EXPECT_FALSE(FeedPlausibility::isPlausibleCatalogue(bytes("<html>maintenance</html>")));
}

// `folder` must stay declared before `cache`, whose initialiser uses it. Members are destroyed in
// reverse order, so the folder also outlives the cache.
class ThreatDataTest : public ::testing::Test {
protected:
    void writeFeed(std::string_view id, std::string_view text) { writeFile(cache.feedFile(feed(id)), text); }

    tolva::testing::TemporaryFolder folder;
    IntelCache cache{folder / "intel"};
    tolva::Date now{1'700'000'000};
};

TEST_F(ThreatDataTest, AnEmptyFolderHoldsNothingAndWantsARefresh) {
    const auto data = ThreatData::load(cache, nullptr);
    EXPECT_TRUE(data.index.domains.empty());
    EXPECT_EQ(data.lastUpdate(), std::nullopt);
    EXPECT_FALSE(data.torExits || data.kev || data.openProxies);
    EXPECT_TRUE(data.needsRefresh(now));
}

// Fresh while every built-in list is younger than 20 hours; a single list that could not be
// updated makes the data stale, however fresh the others are.
TEST_F(ThreatDataTest, DataIsFreshWhileItsOldestListIsYoungerThanTwentyHours) {
    // The same body serves every list because only the files' ages matter in this test.
    for (const auto& builtIn : ThreatFeed::builtIn()) writeFeed(builtIn.id, "203.0.113.9\n");
    const auto setAll = [&](double hours) {
        for (const auto& builtIn : ThreatFeed::builtIn()) setAge(cache.feedFile(builtIn), now, hours);
    };
    setAll(19);
    EXPECT_FALSE(ThreatData::load(cache, nullptr).needsRefresh(now));
    setAll(21);
    EXPECT_TRUE(ThreatData::load(cache, nullptr).needsRefresh(now));

    // Two different files decide the two answers: the 30-hour-old list makes the data stale, while
    // the lists one hour old give a last update 3,600 seconds before `now`.
    setAll(1);
    setAge(cache.feedFile(feed("openphish")), now, 30);
    const auto data = ThreatData::load(cache, nullptr);
    EXPECT_TRUE(data.needsRefresh(now));
    ASSERT_TRUE(data.lastUpdate());
    EXPECT_NEAR(now.secondsSince(*data.lastUpdate()), 3'600, 1);  // the newest list says when

    // A missing list counts as stale too, although all the others are one hour old.
    std::filesystem::remove(cache.feedFile(feed("openphish")));
    EXPECT_TRUE(ThreatData::load(cache, nullptr).needsRefresh(now));
}

TEST_F(ThreatDataTest, ListsAreIndexedSortedAndUnreadablePartsKeepThePreviousOnes) {
    // The hosts are written in reverse order to show the sorting. The addresses of two feeds end
    // up in one list, where the network keeps its "/24" text.
    writeFeed("urlhaus", "127.0.0.1 zeta.example\n127.0.0.1 alpha.example\n");
    writeFeed("feodo", "198.51.100.7\n");
    writeFeed("spamhaus-drop", "203.0.113.0/24 ; SBL1\n");
    // Tor lines are trimmed, and a line is kept only if it is an address, IPv4 or IPv6. The
    // comment, the blank line and "ExitAddress junk" are dropped.
    writeFeed("tor-exits", "# Tor exits\n\n  185.220.101.1\t\nExitAddress junk\n2001:db8::1\n");
    writeFile(cache.catalogueFile(), R"({"vulnerabilities": [{"cveID": "CVE-2024-1"}, {"cveID": "CVE-2024-2"}]})");
    writeFeed("firehol-proxies", "1.2.3.0/24\n1.2.4.0/24\n");

    const auto first = ThreatData::load(cache, nullptr);
    EXPECT_EQ(first.lists.domains, (std::vector<std::string>{"alpha.example", "zeta.example"}));
    EXPECT_EQ(first.lists.addresses, (std::vector<std::string>{"198.51.100.7", "203.0.113.0/24"}));
    EXPECT_EQ(*first.torExits, (std::unordered_set<std::string>{"185.220.101.1", "2001:db8::1"}));
    EXPECT_EQ(first.kev->size(), 2u);
    EXPECT_TRUE(first.openProxies->contains("1.2.4.9"));

    // Files that went missing or cannot be read: the last good parts stay.
    std::filesystem::remove(cache.feedFile(feed("tor-exits")));
    writeFile(cache.catalogueFile(), "\xff\xfe");
    std::filesystem::remove(cache.feedFile(feed("firehol-proxies")));
    const auto second = ThreatData::load(cache, &first);
    EXPECT_EQ(second.torExits, first.torExits);
    EXPECT_EQ(second.kev, first.kev);
    EXPECT_EQ(second.openProxies, first.openProxies);
}

TEST_F(ThreatDataTest, AReplacedFileIsWholeAndTheFolderIsMadeWhenMissing) {
    const auto file = cache.feedFile(feed("urlhaus"));
    ASSERT_TRUE(cache.replace(file, bytes("127.0.0.1 evil.example\n")));
    // The second call has to overwrite an existing file, which a plain create would not show.
    ASSERT_TRUE(cache.replace(file, bytes("127.0.0.1 other.example\n")));
    EXPECT_EQ(IntelCache::readText(file), "127.0.0.1 other.example\n");
    // No temporary copy is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache.folder()), {}), 1);
}

// The open-proxy list's ranges, merged, are as many as iprange finds, and hold as many addresses.
TEST_F(ThreatDataTest, TheOpenProxyRangesAgreeWithIprange) {
    if (!std::filesystem::exists("/usr/bin/iprange")) GTEST_SKIP() << "iprange is not installed (scripts/setup)";
    const std::string netset =
        "# FireHOL open proxies\n#\n1.2.3.0/24\n1.2.4.0/24\n5.6.7.8\n5.6.7.9\n10.0.0.0/8\n"
        "10.20.0.0/16\n192.0.2.1\n192.0.2.3\n198.51.100.0/25\n198.51.100.128/25\nnot a range\n";
    const auto file = folder / "proxies.netset";
    writeFile(file, netset);
    const auto set = tolva::IPv4Set::parse(netset);

    tolva::testing::PipedProcess ranges({"/usr/bin/iprange", "--print-ranges", file.string()});
    ranges.closeInput();
    // The output is read to its end before the wait, since a child that fills the pipe would block
    // and never exit.
    const auto printed = ranges.remainingOutput();
    ASSERT_EQ(ranges.wait(), 0);
    const auto lines = static_cast<std::size_t>(std::ranges::count(printed, '\n'));
    const auto intervals = set.ranges.ipv4Intervals();
    EXPECT_EQ(intervals.size(), lines) << printed;

    tolva::testing::PipedProcess counted({"/usr/bin/iprange", "-C", file.string()});
    counted.closeInput();
    const auto counts = counted.remainingOutput();
    ASSERT_EQ(counted.wait(), 0);
    std::uint64_t addresses = 0;
    // Both ends belong to the interval, hence the 1. The sum is made in 64 bits because the whole
    // IPv4 space, 2^32 addresses, doesn't fit in 32.
    for (const auto& interval : intervals) addresses += std::uint64_t{interval.last} - interval.first + 1;
    // Takes the text between the first comma and the first line break. From "6,16777988\n" it
    // starts at position 2 and takes 10 - 1 - 1 = 8 characters, "16777988".
    EXPECT_EQ(counts.substr(counts.find(',') + 1, counts.find('\n') - counts.find(',') - 1), std::to_string(addresses));
}

}  // namespace
}  // namespace sentora
