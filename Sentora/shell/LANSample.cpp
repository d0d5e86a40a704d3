/*
 * Plays a home network to the LAN watch on a manual clock. neighbourhood() supplies the tables
 * that the watch reads, and fill() makes the scans happen by advancing the clock. The model given
 * to fill() therefore has to run on that same clock and read from neighbourhood(), or the
 * streaming box does not go offline.
 */
#include "shell/LANSample.h"

#include <memory>
#include <string>
#include <vector>

#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "rules/RuleStore.h"
#include "scheduling/ManualScheduler.h"
#include "security/SecurityPolicy.h"
#include "shell/AppModel.h"

namespace sentora::LANSample {
namespace {

// The same address stands in lower case in neighbours(); the two have to change together.
constexpr auto streamingBox = "D8:31:34:5A:10:02";

std::string neighbours(bool withStreamingBox) {
    std::string listing =
        "? (192.168.1.1) at f0:9f:c2:11:22:33 [ether] on wlan0\n"
        "? (192.168.1.20) at 30:05:5c:41:7a:01 [ether] on wlan0\n"
        "? (192.168.1.31) at 00:17:88:6b:00:12 [ether] on wlan0\n"
        "? (192.168.1.40) at 00:0e:58:a1:b2:c3 [ether] on wlan0\n"
        "? (192.168.1.52) at da:a1:19:07:3e:9c [ether] on wlan0\n"
        "? (192.168.1.60) at b8:27:eb:12:34:56 [ether] on wlan0\n";
    if (withStreamingBox) listing += "? (192.168.1.45) at d8:31:34:5a:10:02 [ether] on wlan0\n";
    return listing;
}

tolva::FlowEvent deniedFromStick(const char* path, const char* host, tolva::Date at) {
    tolva::FlowEvent event;
    event.id = tolva::UUID::random();
    event.kind = tolva::FlowEvent::Kind::blocked;
    event.timestamp = at;
    event.app.path = path;
    event.remoteIP = "203.0.113.40";
    // A null host leaves remoteHost unset, so the event is known by its IP address only, as for
    // the player in fill().
    if (host) event.remoteHost = host;
    event.remotePort = 443;
    event.verdict = tolva::Action::deny;
    event.matchedRuleID = tolva::SecurityPolicy::ruleID(tolva::SecurityPolicy::Reason::externalDrive);
    return event;
}

}  // namespace

LANScanWatch::System neighbourhood() {
    // The count is held by a shared pointer, so copies of the callback go on with one count
    // instead of each starting at 0.
    auto looks = std::make_shared<int>(0);
    return {.readTables =
                [looks] {
                    // The comparison sees the count before it is raised: 0 on the first look lists
                    // the box, 1 and up leave it out.
                    return LANScanWatch::Tables{neighbours((*looks)++ == 0), "192.168.1.1"};
                },
            .reverseName = [](const std::string&) { return std::optional<std::string>(); }};
}

void fill(AppModel& model, ManualScheduler& clock) {
    auto& watch = model.lanScan();
    watch.start();
    // The first look and three more a minute apart: the box is gone for more than 150 s.
    clock.advance(3 * LANScanWatch::scanInterval);
    watch.rename("30:05:5C:41:7A:01", "Office printer");
    watch.setWatched("30:05:5C:41:7A:01", true);
    watch.rename("DA:A1:19:07:3E:9C", "Kim's phone");
    watch.setKind("DA:A1:19:07:3E:9C", "phone");
    watch.setWatched(streamingBox, true);

    // Changes one field of a copy and hands the whole back, which keeps the other filter settings
    // as they were.
    auto settings = model.rules().filterSettings();
    settings.securityLevel = tolva::SecurityLevel::paranoid;
    model.rules().setFilterSettings(std::move(settings));
    model.connections().ingest(std::vector{
        deniedFromStick("/media/kim/STICK/tools/sync-helper", "upload.sync-helper.example", clock.now()),
        deniedFromStick("/media/kim/STICK/portable/player", nullptr, clock.now()),
    });
}

}  // namespace sentora::LANSample
