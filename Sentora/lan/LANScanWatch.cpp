#include "lan/LANScanWatch.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <spdlog/spdlog.h>
#include <QVariantMap>
#include <algorithm>
#include <utility>

#include "Log.h"
#include "NeighbourCache.h"
#include "RouteTable.h"
#include "connections/ReverseDNS.h"
#include "database/TolvaDatabase.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "foundation/Unicode.h"
#include "lan/ARPTable.h"
#include "lan/DeviceLook.h"
#include "lan/OUIVendorLookup.h"
#include "lan/WatchedDeviceRecord.h"
#include "rules/RuleStore.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/PeriodicLoop.h"
#include "scheduling/Scheduler.h"
#include "system/UserNotifications.h"

namespace sentora {
namespace {

using tolva::LANDevice;

// Runs `work` in the background and hands `then` its result, or nothing once `timeout` seconds
// have passed without one; `then` runs once, on the GUI thread.
template <class T>
void awaitWithin(BackgroundWork& background, Scheduler& scheduler, double timeout, std::function<T()> work,
                 std::function<void(std::optional<T>)> then) {
    auto answered = std::make_shared<bool>(false);
    auto deadline = std::make_shared<ScheduledTask>(scheduler.after(timeout, [answered, then] {
        if (!std::exchange(*answered, true)) then(std::nullopt);
    }));
    background.run(std::move(work), [answered, deadline, then](T result) {
        if (std::exchange(*answered, true)) return;
        deadline->cancel();
        then(std::move(result));
    });
}

std::string lookupKey(const LANDevice& device) { return device.mac + "|" + device.ip; }

// Only IPv4 addresses are asked for, and a name that is the address itself is none.
std::optional<std::string> reverseNameOfIPv4(const std::string& address) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.c_str(), &parsed) != 1) return std::nullopt;
    auto name = ReverseDNS::resolve(address);
    if (name && *name == address) return std::nullopt;
    return name;
}

QString qt(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

LANScanWatch::System LANScanWatch::System::live() {
    return {.readTables =
                [] {
                    auto neighbours = tolva::platform::NeighbourCache::readKernelTable();
                    return Tables{.neighbours = neighbours ? std::optional(std::move(*neighbours)) : std::nullopt,
                                  .gateway = tolva::platform::RouteTable::readDefaultGateway()};
                },
            .reverseName = reverseNameOfIPv4};
}

LANScanWatch::LANScanWatch(System system, Services services, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      system_(std::move(system)),
      rules_(services.rules),
      notifications_(services.notifications),
      background_(services.background),
      scheduler_(scheduler) {
    if (rules_) connect(rules_, &RuleStore::appSettingsChanged, this, &LANScanWatch::nameLookupChanged);
}

LANScanWatch::~LANScanWatch() {
    if (loop_) loop_->cancel();
}

void LANScanWatch::start() {
    if (loop_) return;
    loadRemembered();
    QPointer<LANScanWatch> weak(this);
    loop_ = PeriodicLoop::start(scheduler_, 0, scanInterval, [weak](PeriodicLoop::Done done) {
        if (weak) {
            weak->scan(std::move(done));
        } else {
            done();
        }
    });
}

void LANScanWatch::loadRemembered() {
    auto database = rules_ ? rules_->db() : nullptr;
    if (!database) return;
    const auto stored = database->strictValue<std::vector<tolva::WatchedDeviceRecord>>(storedKey);
    if (!stored) {
        tolva::platform::logger("lan-scan")->warn("remembered devices cannot be read: {}", stored.error().message);
        return;
    }
    if (!*stored) return;
    const auto& vendors = tolva::OUIVendorLookup::shared();
    for (const auto& record : **stored) {
        devices_[record.mac] = LANDevice{.mac = record.mac,
                                         .vendor = vendors.lookup(record.mac),
                                         .label = record.label,
                                         .watched = record.watched,
                                         .firstSeen = tolva::Date::distantPast(),
                                         .lastSeen = tolva::Date::distantPast(),
                                         .userKind = record.kind};
    }
    Q_EMIT devicesChanged();
}

void LANScanWatch::scan(Done done) {
    QPointer<LANScanWatch> weak(this);
    awaitWithin<Tables>(*background_, scheduler_, tablesTimeout, system_.readTables,
                        [weak, done](std::optional<Tables> tables) {
                            if (!weak) return done();
                            if (!tables) {
                                tolva::platform::logger("lan-scan")->warn("the neighbour cache did not answer in time");
                                return done();
                            }
                            if (!tables->neighbours) return done();
                            weak->merge(*tables);
                            if (!weak->nameLookup()) return done();
                            weak->lookUpNames(done);
                        });
}

void LANScanWatch::merge(const Tables& tables) {
    const auto entries = tolva::ARPTable::parse(*tables.neighbours);
    const auto& vendors = tolva::OUIVendorLookup::shared();
    auto update = tolva::LANPresence::merge(
        std::move(devices_), entries, [&](std::string_view mac) { return vendors.lookup(mac); }, scheduler_.now());
    for (auto& [mac, device] : update.devices) {
        device.isGateway = tables.gateway && device.online && device.ip == *tables.gateway;
    }
    devices_ = std::move(update.devices);
    Q_EMIT devicesChanged();
    if (update.events.empty()) return;
    for (const auto& event : update.events) notify(event);
    save();
}

void LANScanWatch::notify(const tolva::PresenceEvent& event) {
    if (!notifications_) return;
    const auto name = event.device().displayName();
    if (event.kind() == tolva::PresenceEvent::Kind::appeared) {
        notifications_->post(tolva::localizedFormat("%@ is back online", {name}),
                             tolva::localized("Seen on your network just now."));
    } else {
        notifications_->post(tolva::localizedFormat("%@ went offline", {name}),
                             tolva::localized("No longer seen on your network."));
    }
}

void LANScanWatch::save() {
    auto database = rules_ ? rules_->db() : nullptr;
    if (!database) return;
    std::vector<tolva::WatchedDeviceRecord> records;
    for (const auto& [mac, device] : devices_) {
        if (!device.watched && !device.label && !device.userKind) continue;
        records.push_back({.mac = mac, .label = device.label, .watched = device.watched, .kind = device.userKind});
    }
    if (const auto stored = database->setValue(records, storedKey); !stored) {
        tolva::platform::logger("lan-scan")->warn("remembered devices cannot be stored: {}", stored.error().message);
    }
}

void LANScanWatch::lookUpNames(Done done) {
    auto queue = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
    for (const auto& [mac, device] : devices_) {
        if (device.online && !device.ip.empty() && !lookedUp_.contains(lookupKey(device))) {
            queue->emplace_back(mac, device.ip);
        }
    }
    std::ranges::reverse(*queue);  // taken from the back, in table order
    lookUpNext(std::move(queue), std::move(done));
}

void LANScanWatch::lookUpNext(std::shared_ptr<std::vector<std::pair<std::string, std::string>>> queue, Done done) {
    // A pass that runs beside this one may have asked for the same pair meanwhile.
    while (!queue->empty() && lookedUp_.contains(queue->back().first + "|" + queue->back().second)) queue->pop_back();
    if (queue->empty()) return done();
    auto [mac, ip] = queue->back();
    queue->pop_back();
    lookedUp_.insert(mac + "|" + ip);
    QPointer<LANScanWatch> weak(this);
    awaitWithin<std::optional<std::string>>(
        *background_, scheduler_, lookupTimeout, [resolve = system_.reverseName, ip] { return resolve(ip); },
        [weak, queue, done, mac, ip](std::optional<std::optional<std::string>> name) {
            if (!weak) return done();
            const auto found = weak->devices_.find(mac);
            if (name && *name && found != weak->devices_.end() && found->second.ip == ip) {
                found->second.hostname = **name;
                Q_EMIT weak->devicesChanged();
            }
            weak->lookUpNext(queue, done);
        });
}

std::vector<LANDevice> LANScanWatch::deviceList() const {
    std::vector<LANDevice> list;
    list.reserve(devices_.size());
    for (const auto& [mac, device] : devices_) list.push_back(device);
    std::ranges::stable_sort(list, std::ranges::greater{}, &LANDevice::lastSeen);
    return list;
}

int LANScanWatch::onlineCount() const {
    return static_cast<int>(std::ranges::count_if(devices_, [](const auto& entry) { return entry.second.online; }));
}

QVariantList LANScanWatch::deviceRows() const {
    QVariantList rows;
    for (const auto& device : deviceList()) {
        const auto kind = device.kind();
        const auto [top, bottom] = DeviceLook::tileColors(kind);
        rows.append(QVariantMap{{"mac", qt(device.mac)},
                                {"name", qt(device.displayName())},
                                {"label", qt(device.label.value_or(""))},
                                {"kindText", qt(DeviceLook::kindText(device))},
                                {"ip", qt(device.ip)},
                                {"online", device.online},
                                {"watched", device.watched},
                                {"chosenKind", device.userKind.has_value()},
                                {"symbol", DeviceLook::symbolName(kind)},
                                {"tileTop", top},
                                {"tileBottom", bottom},
                                {"pickerHelp", qt(DeviceLook::pickerHelp(device))}});
    }
    return rows;
}

QVariantList LANScanWatch::kindChoices() const {
    QVariantList choices;
    for (const auto& [kind, raw] : tolva::enumCases<tolva::DeviceKind>) {
        if (kind == tolva::DeviceKind::unknown) continue;
        choices.append(QVariantMap{{"kind", QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()))},
                                   {"name", qt(DeviceLook::displayName(kind))},
                                   {"symbol", DeviceLook::symbolName(kind)}});
    }
    return choices;
}

bool LANScanWatch::nameLookup() const { return rules_ && rules_->appSettings().lanNameLookup; }

LANDevice* LANScanWatch::device(const QString& mac) {
    const auto found = devices_.find(mac.toStdString());
    return found == devices_.end() ? nullptr : &found->second;
}

void LANScanWatch::changed(LANDevice&) {
    Q_EMIT devicesChanged();
    save();
}

void LANScanWatch::rename(const QString& mac, const QString& label) {
    auto* found = device(mac);
    if (!found) return;
    const auto text = label.toStdString();
    const auto trimmed = tolva::unicode::trimmingWhitespace(text);
    found->label = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
    changed(*found);
}

void LANScanWatch::setWatched(const QString& mac, bool watched) {
    auto* found = device(mac);
    if (!found) return;
    found->watched = watched;
    changed(*found);
}

void LANScanWatch::setKind(const QString& mac, const QString& kind) {
    auto* found = device(mac);
    if (!found) return;
    if (kind.isEmpty()) {
        found->userKind.reset();
    } else if (const auto parsed = tolva::fromRawValue<tolva::DeviceKind>(kind.toStdString())) {
        found->userKind = parsed;
    } else {
        return;
    }
    changed(*found);
}

void LANScanWatch::scanNow() {
    if (!nameLookup()) return;
    lookUpNames([] {});
}

void LANScanWatch::setNameLookup(bool on) {
    if (!rules_) return;
    auto settings = rules_->appSettings();
    settings.lanNameLookup = on;
    rules_->applyAppSettings(settings);
    scanNow();
}

}  // namespace sentora
