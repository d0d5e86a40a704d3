/*
 * Runs the shield list service over a real rule store, a cache folder and a loopback server, and
 * checks which lists a set of shields needs, when cached lists are stale, and what overlapping
 * changes and failed downloads leave behind. Each test builds a ShieldFixture, puts files in the
 * cache and answers on the server, then calls make(). A test that sets f.background does so before
 * make(), which hands that pointer to the service. A cache file's age is its write time against
 * the manual clock, so tests reach an exact age without waiting.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "parental/ShieldFixture.h"
#include "shields/DomainHashSet.h"

namespace sentora {
namespace {

using tolva::Shield;

// Keeps the order and any repeats of the sources, so comparing the result checks both.
std::vector<std::string> idsOf(const std::vector<tolva::ShieldSource>& sources) {
    std::vector<std::string> ids;
    for (const auto& source : sources) ids.push_back(source.id);
    return ids;
}

TEST(ShieldListService, EveryShieldGivesTenSourcesWithTheBypassGuardOnce) {
    const auto all = tolva::allCases<Shield>();
    EXPECT_EQ(
        idsOf(ShieldListService::sources(all)),
        (std::vector<std::string>{"dravik-nsfw", "oisd-nsfw", "dravik-gambling.medium", "blp-drugs", "blp-fortnite",
                                  "dravik-pro", "dravik-tif.mini", "urlhaus", "quennel-social", "dravik-doh"}));
    // Shields that never weaken the guard bring no guard list.
    const std::vector<Shield> quiet{Shield::adsTrackers, Shield::malwareScams};
    EXPECT_EQ(idsOf(ShieldListService::sources(quiet)),
              (std::vector<std::string>{"dravik-pro", "dravik-tif.mini", "urlhaus"}));
}

// The limit is inclusive: a list of exactly 72,000 seconds (20 hours) is still fresh and one
// second more makes it stale.
TEST(ShieldListService, ListsAreStaleOnceOlderThan72000SecondsOrWhenOneIsMissing) {
    ShieldFixture f;
    auto& service = f.make();
    EXPECT_TRUE(service.listsAreStale());  // nothing enabled: no date at all
    f.cached("dravik-pro", "ads.example\n", 72'000);
    service.setShield(Shield::adsTrackers, true);
    EXPECT_FALSE(service.listsAreStale());
    f.setAge("dravik-pro", 72'001);
    EXPECT_TRUE(service.listsAreStale());
    f.setAge("dravik-pro", 10);
    // The server was given no answers, so a request for these files gets 404 and they stay
    // missing.
    service.setShield(Shield::malwareScams, true);  // its two files are missing
    EXPECT_TRUE(service.listsAreStale());
}

TEST(ShieldListService, AnAnswerThatIsNoListKeepsTheLastGoodFileAndNamesTheFailure) {
    ShieldFixture f;
    // 80,000 seconds is past the 72,000 limit, so all three lists are due for a download.
    for (const auto* id : {"dravik-pro", "dravik-tif.mini", "urlhaus"}) f.cached(id, "old.example\n", 80'000);
    f.answer("dravik-tif.mini", {200, "<!DOCTYPE html>\n<html><body>Sign in to the hotel Wi-Fi</body></html>\n"});
    // The length is passed because the text holds a zero byte: without it the string would end
    // after two bytes instead of eleven.
    f.answer("urlhaus", {200, std::string("\xff\xfe\x00not text", 11)});
    // dravik-pro is not served: 404.
    auto& service = f.make();
    service.apply({Shield::adsTrackers, Shield::malwareScams}, false);  // stale: an update runs at once
    for (const auto* id : {"dravik-pro", "dravik-tif.mini", "urlhaus"}) EXPECT_EQ(f.cachedText(id), "old.example\n");
    // The error names the failed sources of all shields in one sentence, while status() gives each
    // shield its own failures.
    EXPECT_EQ(service.lastError(),
              "Couldn't update: Dravik Pro (ads and trackers), Dravik Threat Intelligence "
              "(mini), and URLhaus");
    EXPECT_EQ(service.status().at(Shield::adsTrackers).failed,
              std::vector<std::string>{"Dravik Pro (ads and trackers)"});
    EXPECT_EQ(service.status().at(Shield::malwareScams).failed,
              (std::vector<std::string>{"Dravik Threat Intelligence (mini)", "URLhaus"}));
    // Both malware files hold the same old.example, and a name found in two lists counts once.
    EXPECT_EQ(service.status().at(Shield::malwareScams).names, 1);  // the old list stays in force

    // An empty answer is no list either; good answers replace their files and clear the error.
    f.answer("dravik-pro", {200, ""});
    f.answer("dravik-tif.mini", {200, "# comment\nbad.example\n0.0.0.0 worse.example\n"});
    f.answer("urlhaus", {200, "127.0.0.1 malware.example\n"});
    service.runUpdates();
    EXPECT_EQ(service.lastError(), "Couldn't update: Dravik Pro (ads and trackers)");
    EXPECT_EQ(f.cachedText("urlhaus"), "127.0.0.1 malware.example\n");
    // bad.example and worse.example from one file and malware.example from the other make three:
    // the comment line is skipped, and the address in front of a name is not part of it.
    EXPECT_EQ(service.status().at(Shield::malwareScams).names, 3);
    EXPECT_TRUE(service.status().at(Shield::malwareScams).failed.empty());
    f.answer("dravik-pro", {200, "tracker.example\n"});
    // The refused answers left the old file and its write time alone, so dravik-pro is still stale
    // and is asked for again.
    service.runUpdates();
    EXPECT_EQ(service.lastError(), std::nullopt);
    // Only tracker.example is listed: an entry also covers the names below it.
    EXPECT_TRUE(service.current()->match("cdn.tracker.example"));
}

TEST(ShieldListService, OfTwoQuickChangesOnlyTheSecondsListsAreInstalledAndSent) {
    ShieldFixture f;
    // All four lists of the two shields are present and fresh, so each change queues just its load
    // and no download, which is why two jobs are held below.
    for (const auto* id : {"dravik-nsfw", "oisd-nsfw", "blp-fortnite", "dravik-doh"}) f.cached(id, "x.example\n", 10);
    HeldWork held;
    f.background = &held;
    auto& service = f.make();
    service.setShield(Shield::nsfw, true);
    service.setShield(Shield::gaming, true);
    ASSERT_EQ(held.held.size(), 2u);
    // Counted after both changes, so the difference at the end comes from the finished loads
    // alone.
    const auto sentBefore = f.count("link.shields");
    held.runAt(1);  // the second change's load finishes first
    // The first change's load now ends last. Its result covers nsfw alone and is dropped:
    // installing it would lose the gaming shield, and sending it would raise the count by two.
    held.runAt(0);
    EXPECT_EQ(service.status().size(), 2u);
    EXPECT_TRUE(service.status().contains(Shield::gaming));
    EXPECT_EQ(f.count("link.shields"), sentBefore + 1);
    EXPECT_EQ(f.requests(), 0u);  // the lists were fresh
}

TEST(ShieldListService, ARunAskedDuringARunRepeatsItOnlyWhileTheListsAreStillStale) {
    ShieldFixture f;
    f.answer("dravik-pro", {200, "ads.example\n"});
    HeldWork held;
    f.background = &held;
    auto& service = f.make();
    // Connected before the shield is turned on, as that already starts the run whose beginning has
    // to be counted.
    QSignalSpy updating(&service, &ShieldListService::updatingChanged);
    service.setShield(Shield::adsTrackers, true);  // a reload, and a run with its download
    service.runUpdates();                          // asked while that run is on
    EXPECT_TRUE(service.updating());
    // Also runs the jobs that are queued while it drains, so a repeated run would be carried out
    // here and show up as a second request.
    held.runAll();
    EXPECT_FALSE(service.updating());
    // One signal when the run begins and one when it ends; the request made in between adds none.
    EXPECT_EQ(updating.count(), 2);
    // The first download made the list fresh, so the run did not repeat.
    EXPECT_EQ(f.requests(), 1u);
    EXPECT_EQ(service.status().at(Shield::adsTrackers).names, 1);
}

TEST(ShieldListService, StartLoadsTheCacheSendsItAndChecksHourly) {
    ShieldFixture f;
    f.cached("dravik-pro", "ads.example\n", 71'000);
    // The shield goes straight into the rule store before the service exists, so start() has to
    // pick it up from the stored settings.
    f.rules.store->applyFilterSettings([&] {
        auto settings = f.rules.store->filterSettings();
        settings.shields = {Shield::adsTrackers};
        return settings;
    }());
    // The served list has one name more than the cached one, so the count going from 1 to 2 shows
    // that the download was installed.
    f.answer("dravik-pro", {200, "ads.example\nmore-ads.example\n"});
    auto& service = f.make();
    const auto sentBefore = f.count("link.shields");
    service.start();
    f.rules.clock.runDue();
    EXPECT_EQ(service.status().at(Shield::adsTrackers).names, 1);
    EXPECT_GE(f.count("link.shields"), sentBefore + 1);
    EXPECT_EQ(f.requests(), 0u);
    f.rules.clock.advance(ShieldListService::checkPeriod);  // now 74,600 s old: stale
    EXPECT_EQ(f.requests(), 1u);
    EXPECT_EQ(service.status().at(Shield::adsTrackers).names, 2);
}

TEST(ShieldListService, ChoicesAreStoredInOrderAndChildSafetyTakesSingleBrowserModeAlong) {
    ShieldFixture f;
    auto& service = f.make();
    service.setShield(Shield::gaming, true);
    service.setShield(Shield::adsTrackers, true);
    service.setShield(Shield::nsfw, true);
    // The shields were turned on as gaming, adsTrackers, nsfw, but are stored in a fixed order
    // that does not depend on the clicks.
    EXPECT_EQ(f.rules.store->filterSettings().shields,
              (std::vector<Shield>{Shield::nsfw, Shield::gaming, Shield::adsTrackers}));
    const auto pushes = f.count("link.settings");
    service.setShield(Shield::nsfw, true);  // already on: nothing stored, sent or loaded
    EXPECT_EQ(f.count("link.settings"), pushes);

    service.setChildSafety(true);
    EXPECT_TRUE(service.childSafetyOn());
    EXPECT_TRUE(f.rules.store->filterSettings().safariOnly);
    service.setSafariOnly(false);
    EXPECT_FALSE(service.childSafetyOn());  // four shields on but other browsers allowed
    // Turning child safety off also removes nsfw and gaming, which were turned on by hand before
    // it. adsTrackers is not one of its four shields and stays.
    service.setChildSafety(false);
    EXPECT_EQ(f.rules.store->filterSettings().shields, std::vector<Shield>{Shield::adsTrackers});
    EXPECT_FALSE(f.rules.store->filterSettings().safariOnly);
    // The database is read as well, to show that the change was saved and not just held in the
    // store's memory.
    EXPECT_EQ(f.rules.database->filterSettings()->shields, std::vector<Shield>{Shield::adsTrackers});
}

}  // namespace
}  // namespace sentora
