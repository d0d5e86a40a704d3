#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lan/LANScanWatch.h"
#include "rules/RuleStoreFixture.h"
#include "scheduling/BackgroundWork.h"
#include "system/UserNotifications.h"

namespace sentora {

// Notices kept as "title / body".
struct RecordedNotifications final : UserNotifications {
    void requestAuthorization(std::function<void(std::optional<std::string>)> done) override { done(std::nullopt); }
    void post(const std::string& title, const std::string& body) override { posted.push_back(title + " / " + body); }
    std::vector<std::string> posted;
};

// A watch over a real database on a manual clock, reading the neighbour listing and gateway the
// test sets, and the names it gives; every name asked for is noted.
struct LANWatchFixture {
    RuleStoreFixture rules;
    RecordedNotifications notifications;
    UserNotifications* notices = &notifications;
    ImmediateWork immediate;
    BackgroundWork* background = &immediate;
    std::optional<std::string> neighbours = "";
    std::optional<std::string> gateway;
    std::map<std::string, std::string> names;
    std::vector<std::string> asked;
    std::optional<LANScanWatch::System> realSystem;  // instead of the tables and names above
    std::unique_ptr<LANScanWatch> watch;

    LANWatchFixture() { rules.make(); }

    LANScanWatch::System system() {
        if (realSystem) return *realSystem;
        return {.readTables =
                    [this] {
                        return LANScanWatch::Tables{neighbours, gateway};
                    },
                .reverseName = [this](const std::string& address) -> std::optional<std::string> {
                    asked.push_back(address);
                    const auto found = names.find(address);
                    if (found == names.end()) return std::nullopt;
                    return found->second;
                }};
    }
    // A new watch, as after a restart, started: its first scan runs at once.
    LANScanWatch& start() {
        watch = std::make_unique<LANScanWatch>(system(), LANScanWatch::Services{rules.store.get(), notices, background},
                                               rules.clock);
        watch->start();
        rules.clock.runDue();
        return *watch;
    }
    // Lets the next scan run.
    void nextScan() { rules.clock.advance(LANScanWatch::scanInterval); }
    const tolva::LANDevice& device(const std::string& mac) const { return watch->deviceTable().at(mac); }
};

// One neighbour line as the kernel's table gives it to the parser.
inline std::string neighbour(const std::string& ip, const std::string& mac) {
    return "? (" + ip + ") at " + mac + " [ether] on eth0\n";
}

}  // namespace sentora
