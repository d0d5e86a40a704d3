/*
 * Reads the Wi-Fi state from NetworkManager with blocking D-Bus calls, and turns its property
 * signals into one change notice without contents. Both read() and scan() fetch a list of object
 * paths, ask each object for its properties and build access points through accessPoint(). The
 * device path that read() reports is in the form scan() takes. No reading is kept between calls,
 * and a failed call shows as an empty optional or as fields left at their defaults.
 */
#include "system/NetworkManagerWiFi.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <chrono>
#include <thread>

#include "system/NetworkManagerSecurity.h"

namespace sentora {
namespace {

const QString service = QStringLiteral("org.freedesktop.NetworkManager");
const QString managerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString managerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString deviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString wirelessInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString accessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr uint wifiDeviceType = 2;
// A look must never hold a thread for long, even when the service hangs.
constexpr int callTimeoutMs = 3'000;
constexpr auto scanPollInterval = std::chrono::milliseconds(200);

// The answer's arguments, or nothing when the call failed.
std::optional<QList<QVariant>> call(const QDBusConnection& bus, const QString& path, const QString& interface,
                                    const QString& method, const QList<QVariant>& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const auto answer = bus.call(message, QDBus::Block, callTimeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return answer.arguments();
}

std::optional<QVariant> propertyOf(const QDBusConnection& bus, const QString& path, const QString& interface,
                                   const QString& name) {
    const auto answer = call(bus, path, propertiesInterface, QStringLiteral("Get"), {interface, name});
    if (!answer || answer->isEmpty()) return std::nullopt;
    // Get wraps its answer in a D-Bus variant; it is unwrapped here so that callers can convert
    // the plain value.
    return answer->front().value<QDBusVariant>().variant();
}

std::optional<QVariantMap> allProperties(const QDBusConnection& bus, const QString& path, const QString& interface) {
    const auto answer = call(bus, path, propertiesInterface, QStringLiteral("GetAll"), {interface});
    if (!answer || answer->isEmpty()) return std::nullopt;
    return qdbus_cast<QVariantMap>(answer->front());
}

QList<QDBusObjectPath> paths(const QVariant& value) {
    // The list may still be in its marshalled form, which has to be decoded, or already converted.
    // A value of another type gives an empty list, so the callers' loops do nothing.
    if (value.canConvert<QDBusArgument>()) return qdbus_cast<QList<QDBusObjectPath>>(value);
    return value.value<QList<QDBusObjectPath>>();
}

// "/" is how NetworkManager says "none".
bool names(const QDBusObjectPath& path) { return !path.path().isEmpty() && path.path() != QStringLiteral("/"); }

std::optional<WiFiAccessPoint> accessPoint(const QDBusConnection& bus, const QString& path) {
    const auto properties = allProperties(bus, path, accessPointInterface);
    if (!properties) return std::nullopt;
    // A property missing from the answer reads as empty or 0 here; only a failed call gives no
    // access point. The name is kept as raw bytes, since an SSID has no fixed encoding, and scan()
    // compares those bytes.
    const auto ssid = properties->value(QStringLiteral("Ssid")).toByteArray();
    const auto address = properties->value(QStringLiteral("HwAddress")).toString();
    const AccessPointFlags flags{.flags = properties->value(QStringLiteral("Flags")).toUInt(),
                                 .wpaFlags = properties->value(QStringLiteral("WpaFlags")).toUInt(),
                                 .rsnFlags = properties->value(QStringLiteral("RsnFlags")).toUInt()};
    WiFiAccessPoint point{.ssid = ssid.toStdString(), .bssid = std::nullopt, .security = securityKind(flags)};
    if (!address.isEmpty()) point.bssid = address.toStdString();
    return point;
}

std::optional<qint64> lastScan(const QDBusConnection& bus, const QString& device) {
    const auto value = propertyOf(bus, device, wirelessInterface, QStringLiteral("LastScan"));
    if (!value) return std::nullopt;
    return value->toLongLong();
}

}  // namespace

NetworkManagerWiFi::NetworkManagerWiFi(QDBusConnection bus)
    : bus_(std::move(bus)), owner_(service, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    // QtDBus can marshal a type held in a variant only when it is registered; scan() puts its
    // "ssids" option into the map as this type.
    qDBusRegisterMetaType<QList<QByteArray>>();
    connect(&owner_, &QDBusServiceWatcher::serviceOwnerChanged, this, &WiFiService::changed);
    // Only the manager's and the Wi-Fi devices' own properties: access points change their
    // strength all the time, and the 30-second look sees the rest.
    for (const auto& interface : {managerInterface, wirelessInterface}) {
        // The empty path matches every object of the service. The list with the interface is
        // compared with the signal's first argument, so a signal about another interface does not
        // reach the slot.
        bus_.connect(service, QString(), propertiesInterface, QStringLiteral("PropertiesChanged"), {interface},
                     QString(), this, SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    }
}

void NetworkManagerWiFi::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                           const QStringList& invalidated) {
    static const QStringList managerKeys = {QStringLiteral("Devices"), QStringLiteral("State"),
                                            QStringLiteral("WirelessEnabled"), QStringLiteral("PrimaryConnection")};
    static const QStringList wirelessKeys = {QStringLiteral("ActiveAccessPoint")};
    const auto& keys = interface == wirelessInterface ? wirelessKeys : managerKeys;
    for (const auto& key : keys) {
        // A property can be announced as changed with its new value or as invalidated without one;
        // only the name matters here, so both lists are searched. The return keeps it to one
        // notice per signal: one that carries both "Devices" and "State" emits once.
        if (changed.contains(key) || invalidated.contains(key)) {
            Q_EMIT WiFiService::changed();
            return;
        }
    }
}

WiFiReading NetworkManagerWiFi::read() {
    WiFiReading reading;
    const auto devices = call(bus_, managerPath, managerInterface, QStringLiteral("GetDevices"));
    if (!devices || devices->isEmpty()) return reading;
    reading.serviceRunning = true;
    for (const auto& device : paths(devices->front())) {
        const auto type = propertyOf(bus_, device.path(), deviceInterface, QStringLiteral("DeviceType"));
        if (!type || type->toUInt() != wifiDeviceType) continue;
        // The first Wi-Fi device is only provisional. With a wired device, an idle Wi-Fi device A
        // and a joined one B, the reading names A first, then B replaces it below and the loop
        // ends. If none has joined, A stays.
        if (!reading.hasInterface) {
            reading.hasInterface = true;
            reading.device = device.path().toStdString();
        }
        const auto active = propertyOf(bus_, device.path(), wirelessInterface, QStringLiteral("ActiveAccessPoint"));
        if (!active) continue;
        const auto path = active->value<QDBusObjectPath>();
        if (!names(path)) continue;
        // An access point that can no longer be read, or that has an empty name, does not count as
        // joined, and the search goes on with the next device.
        if (auto joined = accessPoint(bus_, path.path()); joined && !joined->ssid.empty()) {
            reading.joined = std::move(joined);
            reading.device = device.path().toStdString();
            break;
        }
    }
    return reading;
}

std::optional<std::vector<WiFiAccessPoint>> NetworkManagerWiFi::scan(const std::string& device,
                                                                     const std::string& ssid) {
    const auto path = QString::fromStdString(device);
    // This must be read before the scan is requested: a scan that finished in between would
    // otherwise pass for the old value, and the loop below would wait until its deadline for a
    // change that had already come.
    const auto before = lastScan(bus_, path);
    const QVariantMap options{
        {QStringLiteral("ssids"), QVariant::fromValue(QList<QByteArray>{QByteArray::fromStdString(ssid)})}};
    // A refused scan (NetworkManager allows one every few seconds, and it has just scanned to
    // join) leaves the access points of its latest scan, which is what a scan would have found.
    if (call(bus_, path, wirelessInterface, QStringLiteral("RequestScan"), {options}) && before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(scanTimeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto now = lastScan(bus_, path);
            // Any change of the value ends the wait; it is never interpreted as a time. A failed
            // read ends it too, since no change could be seen without a value. Either way, and at
            // the deadline, the access points are still listed below.
            if (!now || *now != *before) break;
            std::this_thread::sleep_for(scanPollInterval);
        }
    }
    const auto listed = call(bus_, path, wirelessInterface, QStringLiteral("GetAllAccessPoints"));
    if (!listed || listed->isEmpty()) return std::nullopt;
    std::vector<WiFiAccessPoint> found;
    for (const auto& point : paths(listed->front())) {
        // Several access points can share a name, so each match is kept with its own address. An
        // empty vector means that none with this name was listed, while no vector means that the
        // list itself could not be had.
        if (auto heard = accessPoint(bus_, point.path()); heard && heard->ssid == ssid) found.push_back(*heard);
    }
    return found;
}

}  // namespace sentora
