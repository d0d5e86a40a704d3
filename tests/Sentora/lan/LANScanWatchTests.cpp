/*
 * Drives a watch over the devices on a local network through its fixture: a test sets the
 * neighbour listing, gateway and names, starts the watch and moves a manual clock from scan to
 * scan. Starting again stands for a restart, because it builds a new watch over the same database;
 * the user's choices come back from there. What a scan should see has to be set before the clock
 * reaches it. Results are read from the device table, the stored records, the posted notices and
 * the signals.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>
#include <vector>

#include "database/TolvaDatabase.h"
#include "json/FieldCoding.h"
#include "lan/LANWatchFixture.h"
#include "lan/WatchedDeviceRecord.h"

namespace sentora {
namespace {

// A remembered device as another version might write it, with a kind of its own.
struct ForeignRecord {
    std::string mac;
    bool watched = false;
    // Kept as plain text, so that a kind the watch does not know can be written to the database.
    std::string kind;
};

}  // namespace
}  // namespace sentora

// The coding is declared at global scope, ahead of the test that stores such records; its
// definition stands at the end of the file.
TOLVA_JSON_DECLARE_CODING(sentora::ForeignRecord);

namespace sentora {
namespace {

constexpr auto printer = "AA:00:00:00:00:01";
constexpr auto phone = "DA:A1:19:00:00:02";

std::vector<tolva::WatchedDeviceRecord> stored(LANWatchFixture& lan) {
    // The result has two layers, and both must hold something before the list can be taken out. A
    // missing list and an unreadable one therefore both come back as empty.
    auto records = lan.rules.database->strictValue<std::vector<tolva::WatchedDeviceRecord>>(LANScanWatch::storedKey);
    return records && *records ? **records : std::vector<tolva::WatchedDeviceRecord>{};
}

TEST(LANScanWatch, AWatchedDeviceIsRememberedAndGreetedOnTheFirstScanAfterARestart) {
    LANWatchFixture lan;
    lan.neighbours = neighbour("192.168.1.20", printer) + neighbour("192.168.1.30", phone);
    auto& first = lan.start();
    // The spaces and the line break around the name are trimmed before it is stored, as the record
    // below shows.
    first.rename(printer, "  Office printer \n");
    first.setWatched(printer, true);
    EXPECT_TRUE(lan.notifications.posted.empty());  // new devices are not announced
    // The phone was seen by the same scan but is not stored: only a device the user has made a
    // choice about is remembered.
    EXPECT_EQ(stored(lan), (std::vector<tolva::WatchedDeviceRecord>{
                               {.mac = printer, .label = "Office printer", .watched = true, .kind = std::nullopt}}));

    // After a restart the remembered device waits offline, with no address, until a scan sees it.
    lan.neighbours = std::nullopt;  // the first look fails: nothing changes
    // This replaces the watch that first refers to, so first must not be used from here on.
    auto& second = lan.start();
    ASSERT_EQ(second.deviceTable().size(), 1u);
    EXPECT_FALSE(lan.device(printer).online);
    EXPECT_EQ(lan.device(printer).ip, "");
    EXPECT_EQ(lan.device(printer).lastSeen, tolva::Date::distantPast());
    lan.neighbours = neighbour("192.168.1.20", printer);
    lan.nextScan();
    EXPECT_TRUE(lan.device(printer).online);
    EXPECT_EQ(lan.notifications.posted,
              std::vector<std::string>{"Office printer is back online / Seen on your network just now."});
}

TEST(LANScanWatch, AWatchedDeviceGoesOfflineOnlyOnceUnseenForMoreThan150Seconds) {
    LANWatchFixture lan;
    lan.neighbours = neighbour("192.168.1.20", printer);
    lan.start().setWatched(printer, true);
    // An empty listing is a successful look that finds nobody, so time unseen adds up. With
    // nullopt the look itself would have failed.
    lan.neighbours = "";
    lan.nextScan();  // 60 s
    lan.nextScan();  // 120 s
    EXPECT_TRUE(lan.device(printer).online);
    EXPECT_TRUE(lan.notifications.posted.empty());
    // 150 seconds pass between two scans, so the change shows only at this one, 180 seconds after
    // the device was last seen.
    lan.nextScan();  // 180 s
    EXPECT_FALSE(lan.device(printer).online);
    EXPECT_EQ(lan.notifications.posted,
              std::vector<std::string>{"AA:00:00:00:00:01 went offline / No longer seen on your network."});
    // It stays listed, below the devices online.
    lan.neighbours = neighbour("192.168.1.30", phone);
    // The phone is new in this scan and the printer is still missing, which gives one device
    // online and one offline to put in order.
    lan.nextScan();
    const auto list = lan.watch->deviceList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].mac, phone);
    EXPECT_EQ(list[1].mac, printer);
    EXPECT_EQ(lan.watch->onlineCount(), 1);
}

TEST(LANScanWatch, TheGatewayIsTheOnlineDeviceAtTheDefaultRoutesAddress) {
    LANWatchFixture lan;
    lan.neighbours = neighbour("192.168.1.1", printer) + neighbour("192.168.1.30", phone);
    lan.gateway = "192.168.1.1";
    lan.start();
    EXPECT_TRUE(lan.device(printer).isGateway);
    EXPECT_FALSE(lan.device(phone).isGateway);
    lan.gateway = std::nullopt;  // no default route
    // The gateway is worked out anew by each scan, so the mark goes although the printer is still
    // online at the same address.
    lan.nextScan();
    EXPECT_FALSE(lan.device(printer).isGateway);
}

TEST(LANScanWatch, NamesAreAskedOnlyWhenAllowedAndOncePerAddress) {
    LANWatchFixture lan;
    lan.neighbours = neighbour("192.168.1.20", printer);
    lan.names = {{"192.168.1.20", "laserjet.lan"}, {"192.168.1.21", "laserjet-2.lan"}};
    // Name look-up is off to begin with: two scans see the printer's address and neither asks for
    // its name.
    auto& watch = lan.start();
    lan.nextScan();
    EXPECT_TRUE(lan.asked.empty());

    QSignalSpy lookups(&watch, &LANScanWatch::nameLookupChanged);
    watch.setNameLookup(true);  // asks at once, without reading the tables
    EXPECT_EQ(lookups.count(), 1);
    EXPECT_TRUE(lan.rules.database->value<AppSettings>("appSettings")->value().lanNameLookup);
    EXPECT_EQ(lan.asked, std::vector<std::string>{"192.168.1.20"});
    EXPECT_EQ(lan.device(printer).hostname, "laserjet.lan");
    // A timed scan and one asked for by hand both meet the address already asked about, so the
    // count stays at one.
    lan.nextScan();
    watch.scanNow();
    EXPECT_EQ(lan.asked.size(), 1u);

    // A new address is a new question; a name not found leaves the last one.
    lan.neighbours = neighbour("192.168.1.21", printer);
    lan.nextScan();
    EXPECT_EQ(lan.device(printer).hostname, "laserjet-2.lan");
    // The fixture has no name for this address. The question is still noted, but the empty answer
    // must not wipe the name found at the address before.
    lan.neighbours = neighbour("192.168.1.22", printer);
    lan.nextScan();
    EXPECT_EQ(lan.asked, (std::vector<std::string>{"192.168.1.20", "192.168.1.21", "192.168.1.22"}));
    EXPECT_EQ(lan.device(printer).hostname, "laserjet-2.lan");
}

// Work that never answers, as a look-up stuck on a resolver that does not reply.
struct StuckWork final : BackgroundWork {
    // The job is dropped without being run, so whoever handed it over never hears back.
    void run(Job) override { ++started; }
    using BackgroundWork::run;
    int started = 0;
};

TEST(LANScanWatch, ALookThatNeverAnswersIsGivenUpAndTheScansGoOn) {
    LANWatchFixture lan;
    StuckWork stuck;
    // Has to be set before start(), which hands this pointer to the new watch.
    lan.background = &stuck;
    lan.start();
    EXPECT_EQ(stuck.started, 1);
    // The step covers the time limit for the stuck look and a whole scan interval after it, and
    // exactly one further job must have been started by then.
    lan.rules.clock.advance(LANScanWatch::tablesTimeout + LANScanWatch::scanInterval);
    EXPECT_EQ(stuck.started, 2);
}

TEST(LANScanWatch, TheUsersChoicesAreStoredAndUnknownDevicesChangeNothing) {
    LANWatchFixture lan;
    lan.neighbours = neighbour("192.168.1.30", phone);
    auto& watch = lan.start();
    watch.setKind(phone, "tablet");
    EXPECT_EQ(lan.device(phone).kind(), tolva::DeviceKind::tablet);
    // A chosen kind alone is enough for a device to be stored, without a label or being watched.
    EXPECT_EQ(stored(lan).size(), 1u);
    watch.setKind(phone, "toaster");  // not a kind
    EXPECT_EQ(lan.device(phone).userKind, tolva::DeviceKind::tablet);
    watch.rename(phone, "Kim's tablet");
    watch.setKind(phone, "");  // guess again
    // A name of nothing but white space clears the label. The kind was cleared just before and the
    // device is not watched, so no choice is left and its record leaves the store.
    watch.rename(phone, " \t\n");
    EXPECT_EQ(lan.device(phone).label, std::nullopt);
    EXPECT_EQ(lan.device(phone).userKind, std::nullopt);
    EXPECT_TRUE(stored(lan).empty());

    // The spy is attached only now, so it counts nothing from the phone's changes; the printer was
    // never seen by this watch.
    QSignalSpy changes(&watch, &LANScanWatch::devicesChanged);
    watch.rename(printer, "Nobody");
    watch.setWatched(printer, true);
    watch.setKind(printer, "printer");
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(stored(lan).empty());
}

TEST(LANScanWatch, AStoredListWithAnUnknownKindStartsAnEmptyTable) {
    LANWatchFixture lan;
    ASSERT_TRUE(lan.rules.database->setValue(
        std::vector<tolva::WatchedDeviceRecord>{{.mac = printer, .label = "Office", .watched = true, .kind = {}}},
        LANScanWatch::storedKey));
    // Shows that a list written this way is read at all, so that the empty table further down can
    // only come from the unknown kind. The fixture's neighbour listing is empty, so this one
    // device comes from the store.
    EXPECT_EQ(lan.start().deviceTable().size(), 1u);
    // The same list with a kind from elsewhere, "fridge", reads as nothing at all.
    ASSERT_TRUE(lan.rules.database->setValue(
        std::vector<ForeignRecord>{{printer, true, "printer"}, {phone, false, "fridge"}}, LANScanWatch::storedKey));
    // With the look failing, no scan can add a device. The printer's own record is well formed,
    // yet it is lost too: one unreadable kind discards the whole list.
    lan.neighbours = std::nullopt;
    EXPECT_TRUE(lan.start().deviceTable().empty());
}

TEST(LANScanWatch, RowsSayTheKindTheMakerAndWhatThePickerChanges) {
    LANWatchFixture lan;
    lan.neighbours = neighbour("192.168.1.30", phone);
    auto& watch = lan.start();
    // The phone's address begins with DA, binary 11011010. The second lowest bit marks a locally
    // administered address, so there is no maker to name and the row says it is private.
    const auto row = watch.deviceRows().at(0).toMap();
    EXPECT_EQ(row["kindText"].toString(), QString::fromUtf8("Unknown \u00B7 Private address (randomized)"));
    EXPECT_EQ(row["symbol"].toString(), "questionmark");
    EXPECT_EQ(row["pickerHelp"].toString(), QString::fromUtf8("Unknown \u2014 click to change"));
    // The kind is still the watch's own guess here; it counts as chosen once setKind has been
    // called with a kind.
    EXPECT_FALSE(row["chosenKind"].toBool());
    watch.setKind(phone, "router");
    EXPECT_EQ(watch.deviceRows().at(0).toMap()["pickerHelp"].toString(),
              QString::fromUtf8("Router \u2014 click to change"));
    EXPECT_TRUE(watch.deviceRows().at(0).toMap()["chosenKind"].toBool());
    // Twelve kinds to choose from: every kind but "unknown", in their order.
    const auto kinds = watch.kindChoices();
    ASSERT_EQ(kinds.size(), 12);
    EXPECT_EQ(kinds.front().toMap()["kind"].toString(), "desktop");
    EXPECT_EQ(kinds.back().toMap()["kind"].toString(), "board");
}

}  // namespace
}  // namespace sentora

namespace {
// Ties the JSON names to the members. They must match the names the watch reads, or the list would
// be refused for another reason than its kind.
constexpr auto foreignFields =
    tolva::JSON::fields<sentora::ForeignRecord>(tolva::JSON::field("mac", &sentora::ForeignRecord::mac),
                                                tolva::JSON::field("watched", &sentora::ForeignRecord::watched),
                                                tolva::JSON::field("kind", &sentora::ForeignRecord::kind));
}  // namespace

TOLVA_JSON_DEFINE_CODING(sentora::ForeignRecord, foreignFields);
// The test stores a whole list of these records, so the coding is needed for the vector as well as
// for a single record.
TOLVA_JSON_INSTANTIATE(std::vector<sentora::ForeignRecord>);
