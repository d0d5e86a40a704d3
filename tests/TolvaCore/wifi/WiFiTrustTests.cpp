/*
 * Pins down when joining a Wi-Fi network raises a warning, how the remembered access points are
 * kept and stored, and when AirDrop visibility matters. The store maps a network name to its
 * sightings: remember writes that map and evaluate compares a joined access point with it. A
 * caller that wants a downgrade reported therefore has to evaluate before it remembers, because
 * remembering replaces the level that would have been compared. The stored form is read as a
 * whole, so one bad value empties the result. Time comes from a clock the tests move by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Clock.h"
#include "json/JSON.h"
#include "wifi/AirDropVisibility.h"
#include "wifi/WiFiTrust.h"

namespace tolva {
namespace {

using Level = WiFiSecurityLevel;
using Kind = WiFiWarning::Kind;

struct FixedClock : Clock {
    // A quarter of a second has an exact binary form, so the date can be looked up as literal text
    // in the JSON without rounding noise.
    Date time{1'700'000'000.25};
    Date now() const override { return time; }
};

// Every access point goes under "Home" with default dates, as the evaluation cases differ only in
// BSSID and level. An empty list would leave the map without a "Home" entry at all.
WiFiTrustStore::Networks known(std::vector<std::pair<std::string, Level>> accessPoints) {
    WiFiTrustStore::Networks networks;
    for (auto& [bssid, level] : accessPoints) networks["Home"].push_back({bssid, level, Date{}, Date{}});
    return networks;
}

TEST(WiFiTrust, EvaluatesTheJoinedAccessPointAgainstWhatWasRemembered) {
    struct Case {
        WiFiTrustStore::Networks networks;
        std::string bssid;
        Level current;
        std::optional<WiFiWarning> warning;
        const char* what;
    };
    // The last argument is the remembered level the joined one was compared with; it stays empty
    // when nothing with a known level was remembered.
    const auto warn = [](std::string bssid, Kind kind, Level current, std::optional<Level> previous) {
        return WiFiWarning{"Home", std::move(bssid), kind, current, previous};
    };
    // An access point with its own record is compared with that record: strong then weak is a
    // downgrade. One without a record is compared with what the name has: weak then strong reports
    // a new access point, while weak then open reports the downgrade instead, so a single warning
    // comes back. Joining at an unknown level gives no warning, even for a new BSSID.
    const Case cases[] = {
        {{}, "A", Level::open, std::nullopt, "a network seen for the first time"},
        {known({{"A", Level::strong}}), "A", Level::strong, std::nullopt, "same access point, same level"},
        {known({{"A", Level::strong}}), "A", Level::weak,
         warn("A", Kind::securityDowngrade(), Level::weak, Level::strong), "same access point, weaker"},
        {known({{"A", Level::unknown}}), "A", Level::open, std::nullopt, "nothing known to compare with"},
        {known({{"A", Level::weak}}), "B", Level::strong, warn("B", Kind::newAccessPoint(), Level::strong, Level::weak),
         "new access point, as strong"},
        {known({{"A", Level::weak}}), "B", Level::open, warn("B", Kind::securityDowngrade(), Level::open, Level::weak),
         "new access point, weaker"},
        {known({{"A", Level::unknown}, {"B", Level::unknown}}), "C", Level::open,
         warn("C", Kind::newAccessPoint(), Level::open, std::nullopt), "new access point, no known level"},
        {known({{"A", Level::strong}}), "C", Level::unknown, std::nullopt, "joined at an unknown level"},
        {known({{"a", Level::strong}}), "A", Level::strong,
         warn("A", Kind::newAccessPoint(), Level::strong, Level::strong), "BSSIDs differing in case are different"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WiFiTrust::evaluate("Home", c.bssid, c.current, c.networks), c.warning) << c.what;
}

TEST(WiFiTrust, DuplicateBroadcastsNameTheFirstWeakest) {
    using Scan = std::vector<std::pair<std::string, Level>>;
    // The strongest level seen is strong and the weakest is open, held by both B and C. B wins
    // because it comes first in the scan, and the strong level travels inside the warning's kind.
    const Scan mixed = {{"A", Level::strong}, {"B", Level::open}, {"C", Level::open}};
    EXPECT_EQ(WiFiTrust::checkDuplicates("Cafe", mixed),
              (WiFiWarning{"Cafe", "B", Kind::duplicateBroadcast(Level::strong), Level::open, std::nullopt}));
    EXPECT_EQ(WiFiTrust::checkDuplicates("Cafe", Scan{{"A", Level::weak}, {"B", Level::weak}}), std::nullopt);
    // Unknown takes no part in the comparison. Since it ranks below open, counting it would make
    // this pair look like two different levels.
    EXPECT_EQ(WiFiTrust::checkDuplicates("Cafe", Scan{{"A", Level::unknown}, {"B", Level::open}}), std::nullopt);
}

TEST(WiFiTrustStore, RemembersAtMostFiveAccessPointsPerName) {
    FixedClock clock;
    WiFiTrustStore store;
    for (const char* bssid : {"A", "B", "C", "D", "E"}) store.remember("Home", bssid, Level::strong, clock);
    // Moving the clock gives F a time of its own, so the check on the last entry also proves that
    // both of its dates come from this call.
    clock.time = clock.time.addingSeconds(10);
    store.remember("Home", "F", Level::strong, clock);
    // A reference, not a copy, so the checks further down see what the next remember call changes.
    auto& sightings = store.networks.at("Home");
    ASSERT_EQ(sightings.size(), 5u);
    EXPECT_EQ(sightings.front().bssid, "B");
    EXPECT_EQ(sightings.back(), (WiFiSighting{"F", Level::strong, clock.time, clock.time}));

    // A known access point takes the new level, weaker too, in its place.
    clock.time = clock.time.addingSeconds(10);
    // With A dropped the list is B, C, D, E, F, which puts C at index 1. Its last sighting moves
    // to the present while its first stays 20 seconds back.
    store.remember("Home", "C", Level::weak, clock);
    EXPECT_EQ(sightings[1].security, Level::weak);
    EXPECT_EQ(sightings[1].lastSeen, clock.time);
    EXPECT_LT(sightings[1].firstSeen, clock.time);
    // Weak is now the remembered level, so the same weak network no longer counts as a downgrade.
    EXPECT_EQ(WiFiTrust::evaluate("Home", "C", Level::weak, store.networks), std::nullopt);
}

TEST(WiFiTrustStore, StoredFormRoundTripsWithDatesFrom2001) {
    FixedClock clock;
    WiFiTrustStore store;
    store.remember("Home", "aa:bb:cc:dd:ee:ff", Level::strong, clock);
    // The accent and the quotation marks make the network name, which is a JSON key, go through
    // encoding and escaping in both directions.
    store.remember("Café \"5G\"", "11:22:33:44:55:66", Level::unknown, clock);
    const auto bytes = JSON::encode(store);
    const std::string text = JSON::textOf(bytes);
    // Dates are written as seconds since the start of 2001 UTC, which is 978307200 in Unix time:
    // 1700000000.25 - 978307200 = 721692800.25.
    EXPECT_NE(text.find("\"firstSeen\":721692800.25"), std::string::npos) << text;
    EXPECT_NE(text.find("\"security\":-1"), std::string::npos) << text;
    EXPECT_EQ(WiFiTrustStore::fromStoredForm(bytes), store);

    // Text written by hand fixes the format independently of the encoder. A network with an empty
    // list is kept, hence two networks.
    const std::string written =
        R"({"networks":{"Home":[{"bssid":"A","security":2,"firstSeen":0,"lastSeen":86400.5}],"Empty":[]}})";
    const auto read = WiFiTrustStore::fromStoredForm(JSON::bytesOf(written));
    ASSERT_EQ(read.networks.size(), 2u);
    EXPECT_EQ(read.networks.at("Home").at(0).lastSeen, Date::fromReferenceInterval(86400.5));
}

// One unusable value discards everything rather than just its own entry, and the reader must not
// throw, as an exception would fail the test. The rows cover a level out of range, a missing
// field, wrong types at several depths, truncated text and no text.
TEST(WiFiTrustStore, AnInvalidStoredValueGivesAnEmptyStore) {
    const char* documents[] = {
        R"({"networks":{"Home":[{"bssid":"A","security":3,"firstSeen":0,"lastSeen":0}]}})",
        R"({"networks":{"Home":[{"bssid":"A","security":2,"firstSeen":0}]}})",
        R"({"networks":{"Home":[{"bssid":"A","security":"2","firstSeen":0,"lastSeen":0}]}})",
        R"({"networks":{"Home":{"bssid":"A"}}})",
        R"({"networks":[]})",
        R"({})",
        R"([])",
        R"({"networks":{"Home":[{"bssid":"A","security":2,"firstSeen":0,"lastSeen":0}]})",  // cut
        "",
    };
    for (const char* document : documents) {
        EXPECT_TRUE(WiFiTrustStore::fromStoredForm(JSON::bytesOf(document)).networks.empty()) << document;
    }
}

TEST(WiFiSecurityLevel, RawValuesOrderAndTitles) {
    // Unknown sorts below open, so code that compares levels has to deal with unknown first or it
    // will pass for the weakest.
    EXPECT_LT(Level::unknown, Level::open);
    EXPECT_LT(Level::weak, Level::strong);
    EXPECT_EQ(wifiSecurityLevel(-1), Level::unknown);
    EXPECT_EQ(wifiSecurityLevel(3), std::nullopt);
    EXPECT_EQ(title(Level::weak), "Weak (WEP or an old, mixed mode)");
    EXPECT_EQ(title(Level::strong), "WPA2/WPA3");
}

TEST(AirDropShield, WarnsOnlyWhenVisibleToEveryoneOnAnInsecureNetwork) {
    EXPECT_EQ(airDropVisibility("No One"), AirDropVisibility::off);
    EXPECT_EQ(airDropVisibility("Off"), AirDropVisibility::off);
    EXPECT_EQ(airDropVisibility("Contacts Only"), AirDropVisibility::contactsOnly);
    // The setting is matched exactly, case included; a near miss becomes unknown, which never
    // warns below.
    for (const auto text : {"everyone", "Contacts only", ""})
        EXPECT_EQ(airDropVisibility(text), AirDropVisibility::unknown);
    EXPECT_EQ(airDropVisibility(std::nullopt), AirDropVisibility::unknown);

    // Crosses the listed levels with the visibilities. An unknown level does not count as
    // insecure, so it gives no warning even when visible to everyone.
    for (const Level level : allWiFiSecurityLevels) {
        const bool insecure = level == Level::open || level == Level::weak;
        EXPECT_EQ(AirDropShield::shouldWarn(AirDropVisibility::everyone, level), insecure);
        for (const auto other : {AirDropVisibility::contactsOnly, AirDropVisibility::off, AirDropVisibility::unknown}) {
            EXPECT_FALSE(AirDropShield::shouldWarn(other, level));
        }
    }
}

}  // namespace
}  // namespace tolva
