/*
 * Drives the threat intelligence service from end to end against the fixture's own HTTP server,
 * with a scheduler clock that moves only when a test advances it. Feeds are fetched into the
 * cache, loaded into counters and indexes, and passed to the filter's settings while the switches
 * allow it; the app scan and the Safe Browsing check add results of their own. Server answers,
 * switches and cached files are usually set before `make()`, and then `start()`, `load()` or
 * `refresh()` sets the work going. Since answers arrive asynchronously, tests wait with `until` or
 * `runUntil` before they look at the status.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "intel/AppVulns.h"
#include "intel/IntelFixture.h"
#include "json/JSONDocument.h"
#include "support/LogCapture.h"

namespace sentora {
namespace {

using testing::IntelFixture;
using testing::IntelServer;

using testing::setAge;
using testing::writeFile;

// Every feed's file in the cache, `hours` old on the fixture's clock.
void cacheEveryFeed(IntelFixture& fixture, double hours) {
    const auto cache = fixture.cache();
    for (const auto& feed : IntelEndpoints::under("").feeds) {
        writeFile(cache.feedFile(feed), IntelServer::feedBody(feed.id));
        // The age is set after the write, because writing stamps the file with the real time and
        // not with the fixture's clock.
        setAge(cache.feedFile(feed), fixture.model.scheduler.now(), hours);
    }
}

TEST(IntelFeeds, FirstStartWithAnEmptyCacheRefreshesAtOnceOnlyWhileThreatDataIsOn) {
    for (const bool on : {true, false}) {
        IntelFixture fixture;
        fixture.server.serveFeeds();
        fixture.setSwitches(on);
        auto& intel = fixture.make();
        intel.start();
        if (on) {
            // Both halves of the condition are needed: the hit alone is seen while the answer is
            // still being handled, and `updating` alone may be false before the refresh has begun.
            ASSERT_TRUE(
                fixture.until([&] { return fixture.server.hits("/kev.json") == 1 && !intel.status().updating; }));
            EXPECT_EQ(intel.status().domainCount, 4u);
            EXPECT_TRUE(intel.status().lastUpdate);
            EXPECT_EQ(intel.status().exploitedCount, 1u);
            // Every request says who asks.
            for (const auto& request : fixture.server.requests())
                EXPECT_EQ(request.userAgent, "Sentora/1.0 (threat intel)");
        } else {
            // There is no event to wait for when nothing should happen. The queue is emptied
            // first, then three hours pass on the clock so that the hourly check falls due.
            fixture.gui->runUntil([&] { return fixture.gui->pending() == 0; }, std::chrono::milliseconds(200));
            fixture.model.scheduler.advance(3 * 3'600);
            // The condition is never true, so this runs for the full 200 ms of real time, in which
            // a request sent by mistake would still reach the server.
            fixture.gui->runUntil([] { return false; }, std::chrono::milliseconds(200));
            EXPECT_TRUE(fixture.server.requests().empty());  // off: the hourly check asks no one
            EXPECT_EQ(intel.status().domainCount, 0u);
            EXPECT_EQ(intel.status().lastUpdate, std::nullopt);
        }
    }
}

TEST(IntelFeeds, ACacheNineteenHoursOldIsKeptAndOneOfTwentyOneHoursIsRefreshed) {
    for (const double hours : {19.0, 21.0}) {
        IntelFixture fixture;
        fixture.server.serveFeeds();
        fixture.setSwitches(true);
        cacheEveryFeed(fixture, hours);
        auto& intel = fixture.make();
        intel.start();
        const bool refreshes = hours > 20;
        if (refreshes) {
            EXPECT_TRUE(
                fixture.until([&] { return fixture.server.hits("/kev.json") == 1 && !intel.status().updating; }));
        } else {
            // Loaded, and the first check of its age (due at once) found it fresh.
            ASSERT_TRUE(fixture.until([&] { return intel.status().domainCount == 4; }));
            // Runs what is already due without moving the clock, so the cache is still exactly 19
            // hours old when its age is checked.
            fixture.model.scheduler.runDue();
            EXPECT_FALSE(intel.status().updating);
        }
        EXPECT_EQ(fixture.server.hits("/feeds/urlhaus.txt"), refreshes ? 1u : 0u) << hours;
        EXPECT_EQ(intel.status().domainCount, 4u) << hours;  // the cache was loaded either way
    }
}

// A sign-in page or an empty answer served as 200 keeps the last good list and is named.
TEST(IntelFeeds, AnEmptyOrPageAnswerKeepsTheLastGoodListAndIsReported) {
    IntelFixture fixture;
    fixture.server.serveFeeds();
    // These two answers replace the good ones that `serveFeeds()` has just set, so they have to
    // come after it.
    fixture.server.answer("/feeds/urlhaus.txt", {200, ""});
    fixture.server.answer("/feeds/threatfox.txt", {200, "<html><body>Welcome to the hotel Wi-Fi</body></html>"});
    const auto cache = fixture.cache();
    // The first built-in feed is URLhaus and the second is ThreatFox, in the order the error names
    // them. Only the first gets an earlier file, so the test shows both outcomes of a rejected
    // answer: an old file stays unchanged, and where there was none, none is made.
    writeFile(cache.feedFile(tolva::ThreatFeed::builtIn()[0]), "127.0.0.1 kept.example\n");
    auto& intel = fixture.make();
    fixture.refresh();
    // Two names are joined by "and" without a comma. With three or more there are commas, also
    // before the "and", as the test after this one expects.
    EXPECT_EQ(intel.status().lastError, "Couldn't update: URLhaus malware hosts and ThreatFox IOC hosts");
    EXPECT_EQ(IntelCache::readText(cache.feedFile(tolva::ThreatFeed::builtIn()[0])), "127.0.0.1 kept.example\n");
    EXPECT_FALSE(std::filesystem::exists(cache.feedFile(tolva::ThreatFeed::builtIn()[1])));
    EXPECT_TRUE(intel.data().index.domains.contains("kept.example"));
    // The list that failed to update makes the data stale, however fresh the others are.
    EXPECT_TRUE(intel.data().needsRefresh(fixture.model.scheduler.now()));
}

TEST(IntelFeeds, EveryFailedFeedIsNamedInOrderAndTheCatalogueFailsSilently) {
    // `serveFeeds()` is deliberately not called yet, so no feed has a usable answer and each one
    // fails.
    IntelFixture fixture;
    fixture.server.answer("/kev.json", {503, "busy"});
    writeFile(fixture.cache().catalogueFile(), R"({"vulnerabilities": [{"cveID": "CVE-2023-9"}]})");
    auto& intel = fixture.make();
    // The old catalogue is read in before the refresh, so the count of one afterwards shows that
    // the failed download left the loaded data in place as well as the file.
    fixture.load();
    fixture.refresh();
    EXPECT_EQ(intel.status().lastError,
              "Couldn't update: URLhaus malware hosts, ThreatFox IOC hosts, Feodo Tracker botnet C2, Spamhaus DROP, "
              "Phishing Army, OpenPhish community, Tor exit list, and FireHOL open proxies");
    EXPECT_EQ(intel.status().exploitedCount, 1u);  // the old catalogue stays
    EXPECT_EQ(IntelCache::readText(fixture.cache().catalogueFile()),
              R"({"vulnerabilities": [{"cveID": "CVE-2023-9"}]})");

    // With every feed answering, the catalogue's outage is no failure.
    fixture.server.serveFeeds();
    // Set after `serveFeeds()`, which gives `/kev.json` a good answer of its own.
    fixture.server.answer("/kev.json", {503, "busy"});
    fixture.refresh();
    // A refresh in which every feed succeeds also clears the error left by the one before it.
    EXPECT_EQ(intel.status().lastError, std::nullopt);
    EXPECT_EQ(intel.status().exploitedCount, 1u);
}

TEST(IntelFeeds, ARefreshAskedForWhileOneRunsReturnsAtOnce) {
    IntelFixture fixture;
    fixture.server.serveFeeds();
    auto& intel = fixture.make();
    bool first = false;
    bool second = false;
    // The callback writes to a local variable through a reference, so the test has to wait for it
    // before it returns.
    intel.refresh([&] { first = true; });
    EXPECT_TRUE(intel.status().updating);
    intel.refresh([&] { second = true; });
    // The second callback has already run when `refresh` returns, while the first is still waiting
    // for its answers. The single hit further down shows that the second call started no
    // downloads.
    EXPECT_TRUE(second);
    EXPECT_FALSE(first);
    ASSERT_TRUE(fixture.until([&] { return first; }));
    EXPECT_EQ(fixture.server.hits("/feeds/urlhaus.txt"), 1u);
    EXPECT_FALSE(intel.status().updating);
}

TEST(IntelFeeds, TorExitsAreTheListsAddressLinesOnly) {
    IntelFixture fixture;
    fixture.server.serveFeeds();
    fixture.server.answer("/feeds/tor-exits.txt",
                          {200, "# Tor exits\n\n185.220.101.1\n  185.220.101.2 \nExitNode x\n"});
    auto& intel = fixture.make();
    fixture.refresh();
    EXPECT_EQ(intel.status().torExitCount, 2u);
    // The address was served with spaces around it and is found without them, so lines are trimmed
    // before they are stored.
    EXPECT_TRUE(intel.isTorExit("185.220.101.2"));
    EXPECT_FALSE(intel.isTorExit("ExitNode x"));
}

TEST(IntelLists, TheFilterGetsSortedListsWhileBothSwitchesAreOnAndAnUnchangedReloadSendsNothing) {
    IntelFixture fixture;
    cacheEveryFeed(fixture, 1);
    // Threat data is on and automatic blocking is off, so the lists are loaded but must not reach
    // the filter.
    fixture.setSwitches(true, false);
    auto& intel = fixture.make();
    // Pushes are counted from here, after the service is made, so that whatever setting up the
    // fixture pushed doesn't matter. The count then goes from `before` to one more when blocking
    // is turned on, stays there over two reloads, and reaches two more when blocking is turned
    // off.
    const auto before = fixture.settingsPushes();
    fixture.load();
    EXPECT_TRUE(fixture.rules().filterSettings().threatDomains.empty());
    EXPECT_EQ(fixture.settingsPushes(), before);

    intel.setAutoBlockThreats(true);
    const auto& settings = fixture.rules().filterSettings();
    EXPECT_EQ(settings.threatDomains,
              (std::vector<std::string>{"ioc.example", "login.phish.example", "malware.example", "phish.example"}));
    EXPECT_EQ(settings.threatIPs, (std::vector<std::string>{"198.51.100.7", "203.0.113.0/24"}));
    // The lists have to be in the database as well as in the rules held in memory.
    EXPECT_EQ(fixture.model.services.database->filterSettings()->threatDomains, settings.threatDomains);
    EXPECT_EQ(fixture.settingsPushes(), before + 1);

    // Both reloads read the same files and give equal lists, and equal lists are not sent again.
    fixture.load();
    fixture.load();
    EXPECT_EQ(fixture.settingsPushes(), before + 1);

    intel.setAutoBlockThreats(false);
    EXPECT_TRUE(fixture.rules().filterSettings().threatDomains.empty());
    EXPECT_TRUE(fixture.rules().filterSettings().threatIPs.empty());
    EXPECT_EQ(fixture.settingsPushes(), before + 2);
}

TEST(IntelLists, TurningThreatDataOffEmptiesTheFiltersListsButKeepsTheCounters) {
    IntelFixture fixture;
    cacheEveryFeed(fixture, 1);
    fixture.setSwitches(true);
    auto& intel = fixture.make();
    fixture.load();
    ASSERT_FALSE(fixture.rules().filterSettings().threatDomains.empty());
    // The filter's lists depend on the switch, while the counters describe the data that is
    // loaded. Turning the switch off therefore empties the first and leaves the second at four.
    intel.setThreatDataEnabled(false);
    EXPECT_FALSE(fixture.rules().appSettings().threatIntelEnabled);
    EXPECT_TRUE(fixture.rules().filterSettings().threatDomains.empty());
    EXPECT_EQ(intel.status().domainCount, 4u);
    // Nothing more is pushed while it is off, however often the data is read again.
    fixture.load();
    EXPECT_TRUE(fixture.rules().filterSettings().threatDomains.empty());
}

// ---- The app scan ----

std::string nvdAnswer(std::initializer_list<std::pair<const char*, double>> records) {
    std::string items;
    for (const auto& [id, score] : records) {
        if (!items.empty()) items += ",";
        items += std::string(R"({"cve": {"id": ")") + id +
                 R"(", "published": "2024-01-02T00:00:00", "descriptions": [{"lang": "en", "value": "A flaw."}],
                 "metrics": {"cvssMetricV31": [{"cvssData": {"baseScore": )" +
                 std::to_string(score) + R"(, "baseSeverity": "HIGH"}}]}}})";
    }
    return R"({"vulnerabilities": [)" + items + "]}";
}

// The flaw in the exploited catalogue is the one with the lower score, 5.0 against 9.8, so sorting
// by score alone would give a different order. Three apps have connections, but only two of them
// have an installed package, which leaves "tool" with nothing to look up.
struct ScanFixture : IntelFixture {
    ScanFixture() {
        server.serveFeeds();
        server.answer("/kev.json", {200, R"({"vulnerabilities": [{"cveID": "CVE-2024-0002"}]})"});
        server.answer("/cves", {200, nvdAnswer({{"CVE-2024-0001", 9.8}, {"CVE-2024-0002", 5.0}})});
        setSwitches(true);
        installed->set("/usr/bin/firefox-esr", {"firefox-esr", "115.9.0esr"});
        installed->set("/usr/bin/vlc", {"vlc", "3.0.18"});
        ingest({{.app = "firefox-esr", .host = "a.example"},
                {.app = "vlc", .host = "b.example"},
                {.app = "tool", .host = "c.example"}});
        make();
        refresh();  // the catalogue in
    }
    // One whole scan, each pause after an answer waited out on the clock.
    void scan() {
        // The scan stops at each pause until the clock moves, so the loop waits until it has
        // either finished or left something due, and then advances by exactly one pause. Ten
        // rounds are the limit, so a scan that never ends fails the test instead of hanging it. A
        // failed assertion here returns from `scan()` only, and the calling test goes on.
        bool done = false;
        intel->scanApps([&] { done = true; });
        for (int pause = 0; pause < 10 && !done; ++pause) {
            ASSERT_TRUE(until([&] { return done || model.scheduler.nextDue().has_value(); }));
            if (!done) model.scheduler.advance(ThreatIntelService::lookupPause);
        }
        ASSERT_TRUE(done);
    }
};

TEST(IntelScan, LooksUpEachKnownPackageOnceAndPausesAfterEachAnswer) {
    ScanFixture fixture;
    auto& intel = *fixture.intel;
    bool done = false;
    intel.scanApps([&] { done = true; });
    EXPECT_TRUE(intel.status().scanningApps);
    // The first result is stored as soon as its answer arrives, before the pause and before the
    // second look-up.
    ASSERT_TRUE(fixture.until([&] { return intel.vulnerabilities().size() == 1; }));
    // The second look-up waits out the pause on the clock.
    fixture.gui->runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(fixture.server.hits("/cves"), 1u);
    // The pause is 6.5 seconds: after 6.4 the second request must still be held back, and the last
    // 0.1 releases it.
    fixture.model.scheduler.advance(6.4);
    fixture.gui->runUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(fixture.server.hits("/cves"), 1u);
    fixture.model.scheduler.advance(0.1);
    ASSERT_TRUE(
        fixture.until([&] { return fixture.server.hits("/cves") == 2 && intel.vulnerabilities().size() == 2; }));
    // The last answer is followed by a pause too, so the scan ends only after another 6.5 seconds.
    fixture.model.scheduler.advance(6.5);
    ASSERT_TRUE(fixture.until([&] { return done; }));
    EXPECT_FALSE(intel.status().scanningApps);

    // The query names the product and version; the exploited flaw leads, marked from the catalogue.
    const auto queries = fixture.server.requestsTo("/cves");
    // Any of the requests may match, so the test doesn't depend on which app is looked up first.
    // The package "firefox-esr" has to appear under the vendor "mozilla" with an underscore in the
    // product name.
    EXPECT_TRUE(std::ranges::any_of(queries, [](const auto& query) {
        return query.query.find("virtualMatchString=cpe:2.3:a:mozilla:firefox_esr:115.9.0esr:") != std::string::npos;
    }));
    // Results are keyed by "system:" and the package's name, while `bundleID` holds the name
    // alone.
    const auto& firefox = intel.vulnerabilities().at("system:firefox-esr");
    EXPECT_EQ(firefox.bundleID, "firefox-esr");
    EXPECT_EQ(firefox.version, "115.9.0esr");
    ASSERT_EQ(firefox.cves.size(), 2u);
    EXPECT_EQ(firefox.cves[0].id, "CVE-2024-0002");
    EXPECT_TRUE(firefox.cves[0].knownExploited);
    EXPECT_EQ(firefox.exploitedCount(), 1);
    // The highest score is taken over all flaws. It is not the score of the first one, which leads
    // because it is exploited and has only 5.0.
    EXPECT_DOUBLE_EQ(firefox.maxScore(), 9.8);
    EXPECT_FALSE(intel.vulnerabilities().contains("system:tool"));  // nothing installed it
}

TEST(IntelScan, AResultIsFreshForADayAndForOneVersion) {
    struct Case {
        const char* name;
        double hoursLater;
        const char* version;
        bool asksAgain;
    };
    // The first two cases stand on either side of 24 hours with the same version. The third is
    // only one hour old, so nothing but the changed version can cause the new request.
    for (const auto& c : {Case{"23 h", 23, "115.9.0esr", false}, Case{"25 h", 25, "115.9.0esr", true},
                          Case{"new version", 1, "115.10.0esr", true}}) {
        ScanFixture fixture;
        // With one package left, each scan makes at most one request, and the hit count directly
        // shows whether it asked.
        fixture.installed->byPath.erase("/usr/bin/vlc");
        fixture.scan();
        ASSERT_EQ(fixture.server.hits("/cves"), 1u) << c.name;
        fixture.model.scheduler.advance(c.hoursLater * 3'600);
        fixture.installed->set("/usr/bin/firefox-esr", {"firefox-esr", c.version});
        fixture.scan();
        EXPECT_EQ(fixture.server.hits("/cves"), c.asksAgain ? 2u : 1u) << c.name;
        EXPECT_EQ(fixture.intel->vulnerabilities().at("system:firefox-esr").version, c.version) << c.name;
    }
}

TEST(IntelScan, AFailedLookUpKeepsTheOldEntryAndCostsNoPause) {
    ScanFixture fixture;
    fixture.installed->byPath.erase("/usr/bin/vlc");
    fixture.scan();
    // This is a copy, so it still holds the old entry whatever the next scan does to the map.
    const auto before = fixture.intel->vulnerabilities().at("system:firefox-esr");
    fixture.server.answer("/cves", {404, "gone"});
    // The new version forces a look-up that the fresh result would otherwise spare. Because that
    // look-up fails, the entry for 115.9.0esr has to remain, and "vlc", which had no entry, must
    // not get an empty one.
    fixture.installed->set("/usr/bin/firefox-esr", {"firefox-esr", "116.0esr"});
    fixture.installed->set("/usr/bin/vlc", {"vlc", "3.0.18"});
    bool done = false;
    fixture.intel->scanApps([&] { done = true; });
    // Both look-ups fail; neither waits for the pause.
    ASSERT_TRUE(fixture.until([&] { return done; }));
    EXPECT_EQ(fixture.server.hits("/cves"), 3u);
    EXPECT_EQ(fixture.intel->vulnerabilities().at("system:firefox-esr"), before);
    EXPECT_FALSE(fixture.intel->vulnerabilities().contains("system:vlc"));
}

TEST(IntelScan, WithThreatDataOffNothingIsScanned) {
    ScanFixture fixture;
    // The switch is turned off after the service was made, so it has to be read when the scan is
    // asked for. The callback has already run when `scanApps` returns, and nothing needs to be
    // waited for.
    fixture.setSwitches(false);
    bool done = false;
    fixture.intel->scanApps([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(fixture.intel->status().scanningApps);
    EXPECT_EQ(fixture.server.hits("/cves"), 0u);
}

TEST(AppVulns, FlawsOrderExploitedFirstThenByScore) {
    // Exploited flaws come first even without a score, so "exploited-unscored" stands before the
    // 9.8. Within each group a flaw without a score comes last.
    std::vector<tolva::CVERecord> records = {
        {.id = "none", .score = std::nullopt},
        {.id = "high", .score = 9.8},
        {.id = "exploited", .score = 5.0, .knownExploited = true},
        {.id = "exploited-unscored", .score = std::nullopt, .knownExploited = true},
    };
    AppVulns::order(records);
    std::vector<std::string> ids;
    for (const auto& record : records) ids.push_back(record.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"exploited", "exploited-unscored", "high", "none"}));
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments. A missing score is skipped, and with no scores at all the maximum is 0.
    EXPECT_DOUBLE_EQ((AppVulns{.cves = {{.score = 7.5}, {.score = std::nullopt}}}.maxScore()), 7.5);
    EXPECT_DOUBLE_EQ((AppVulns{.cves = {{.score = std::nullopt}}}.maxScore()), 0);
}

// ---- Safe Browsing ----

struct BrowsingFixture : IntelFixture {
    // An empty JSON object is the service's answer for "no matches", so by default each name sent
    // counts as checked. The key is stored after `make()` because it is set through the service
    // itself.
    BrowsingFixture() {
        server.answer("/threatMatches:find", {200, "{}"});
        setSwitches(true);
        make();
        // `EXPECT` is used because the fatal `ASSERT` macros return from the function, which a
        // constructor doesn't allow.
        EXPECT_TRUE(intel->setSafeBrowsingKey("AIza-test-key"));
    }
    void check() {
        bool done = false;
        intel->checkSafeBrowsing([&] { done = true; });
        ASSERT_TRUE(until([&] { return done; }));
    }
    // The names the last request carried.
    std::vector<std::string> lastNames() {
        const auto requests = server.requestsTo("/threatMatches:find");
        if (requests.empty()) return {};
        const auto body = tolva::JSON::parse(tolva::JSON::bytesOf(requests.back().body));
        std::vector<std::string> names;
        for (const auto& entry : (*body)["threatInfo"]["threatEntries"])
            names.push_back(entry["url"].get<std::string>());
        return names;
    }
};

TEST(IntelSafeBrowsing, SendsEachNewNameOnceNormalisedAndNeverAKnownCompanysName) {
    BrowsingFixture fixture;
    // Four connections lead to one name. "Odd.Example." loses its capitals and final dot and
    // becomes the same name as the second, the third belongs to a known company, and the last has
    // only an address.
    fixture.ingest({{.host = "Odd.Example.", .ip = "203.0.113.1"},
                    {.app = "wget", .host = "odd.example", .ip = "203.0.113.1"},
                    {.host = "www.google.com", .ip = "142.250.1.1"},
                    {.ip = "203.0.113.9"}});
    fixture.check();
    EXPECT_EQ(fixture.lastNames(), std::vector<std::string>{"http://odd.example/"});
    const auto request = fixture.server.requestsTo("/threatMatches:find").back();
    EXPECT_EQ(request.query, "key=AIza-test-key;");
    // Answered without matches: never asked again.
    fixture.check();
    EXPECT_EQ(fixture.server.hits("/threatMatches:find"), 1u);
    EXPECT_EQ(fixture.intel->status().lastError, std::nullopt);
}

TEST(IntelSafeBrowsing, ARefusalOrAnAnswerThatIsNoneMarksNothingAndSaysSo) {
    // The three answers fail at different stages: an error status, a 200 whose body isn't JSON,
    // and valid JSON in which "matches" is text instead of a list.
    for (const auto& answer :
         {IntelServer::Answer{400, R"({"error": {"code": 400}})"},
          IntelServer::Answer{200, "<html>proxy sign-in</html>"}, IntelServer::Answer{200, R"({"matches": "x"})"}}) {
        BrowsingFixture fixture;
        fixture.server.answer("/threatMatches:find", answer);
        fixture.ingest({{.host = "odd.example"}});
        fixture.check();
        EXPECT_EQ(fixture.intel->status().lastError, "Safe Browsing check failed (is the API key valid?)");
        EXPECT_TRUE(fixture.intel->safeBrowsingChecked().empty());
        // Since nothing was marked as checked, the same name is sent again, which makes two hits.
        fixture.check();
        EXPECT_EQ(fixture.server.hits("/threatMatches:find"), 2u) << answer.body;
    }
}

TEST(IntelSafeBrowsing, AMatchMakesTheNextAssessmentMalicious) {
    BrowsingFixture fixture;
    fixture.server.answer("/threatMatches:find", {200, R"({"matches": [{"threatType": "SOCIAL_ENGINEERING",
        "platformType": "ANY_PLATFORM", "threat": {"url": "http://lure.example/"}}]})"});
    fixture.ingest({{.host = "lure.example", .ip = "203.0.113.5"}});
    // Assessed once before the check, so that the change of verdict afterwards can come only from
    // the Safe Browsing answer.
    EXPECT_EQ(fixture.intel->assess("lure.example", "203.0.113.5").verdict, tolva::ThreatAssessment::Verdict::clean);
    fixture.check();
    EXPECT_EQ(fixture.intel->safeBrowsingAnswers().at("lure.example"), std::vector<std::string>{"SOCIAL_ENGINEERING"});
    const auto assessment = fixture.intel->assess("Lure.Example.", "203.0.113.5");
    EXPECT_EQ(assessment.verdict, tolva::ThreatAssessment::Verdict::malicious);
    ASSERT_FALSE(assessment.evidence.empty());
    EXPECT_EQ(assessment.evidence.back().source, "Google Safe Browsing");
    EXPECT_TRUE(assessment.categories.contains(tolva::ThreatCategory::phishing));
}

TEST(IntelSafeBrowsing, AtMostFiveHundredNamesARequestAndTheRestNextTime) {
    BrowsingFixture fixture;
    std::vector<tolva::FlowEvent> batch;
    // Of 600 names the first check sends 500 and the second the remaining 100. The third finds
    // them all checked and sends no request, so the hits stay at two.
    for (int i = 0; i < 600; ++i) batch.push_back(flowEvent({.host = "n" + std::to_string(i) + ".example"}));
    fixture.model.model->connections().ingest(batch);
    fixture.check();
    EXPECT_EQ(fixture.lastNames().size(), 500u);
    fixture.check();
    EXPECT_EQ(fixture.lastNames().size(), 100u);
    EXPECT_EQ(fixture.intel->safeBrowsingChecked().size(), 600u);
    fixture.check();
    EXPECT_EQ(fixture.server.hits("/threatMatches:find"), 2u);
}

TEST(IntelSafeBrowsing, TheKeyIsKeptAsTypedNeverLoggedAndTheEmptyTextRemovesIt) {
    // The capture is made before the fixture, so it also covers the lines logged while the fixture
    // stores its first key. Both keys contain "AIza", and one search covers them both.
    tolva::testing::LogCapture log;
    BrowsingFixture fixture;
    ASSERT_TRUE(fixture.intel->setSafeBrowsingKey("  AIza spaced "));
    EXPECT_EQ(fixture.intel->safeBrowsingKey(), "  AIza spaced ");
    EXPECT_TRUE(fixture.intel->status().safeBrowsingKeyStored);
    fixture.ingest({{.host = "odd.example"}});
    fixture.check();
    EXPECT_EQ(fixture.server.requestsTo("/threatMatches:find").back().query, "key=  AIza spaced ;");
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("AIza"), std::string::npos) << line;

    ASSERT_TRUE(fixture.intel->setSafeBrowsingKey(""));
    EXPECT_EQ(fixture.intel->safeBrowsingKey(), std::nullopt);
    EXPECT_FALSE(fixture.intel->status().safeBrowsingKeyStored);
    // A name not yet checked is added so that there would be something to send. The hit count
    // stays at one because the key is gone.
    fixture.ingest({{.host = "other.example"}});
    fixture.check();
    EXPECT_EQ(fixture.server.hits("/threatMatches:find"), 1u);
}

TEST(IntelSafeBrowsing, WithThreatDataOffNothingIsSent) {
    BrowsingFixture fixture;
    // The key stays stored here, so the switch alone has to stop the request.
    fixture.setSwitches(false);
    fixture.ingest({{.host = "odd.example"}});
    fixture.check();
    EXPECT_EQ(fixture.server.hits("/threatMatches:find"), 0u);
}

}  // namespace
}  // namespace sentora
