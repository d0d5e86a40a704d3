/*
 * Stands in for NetworkManager on a test's bus, answering property reads, device and access point
 * lists and scan requests from maps that the test fills. The test's thread changes those maps
 * through the public methods while handleMessage reads them on the object's own thread, so both
 * sides take the same mutex. Joining an access point also sends a signal; the other changes are
 * seen only by a client that asks again. Check `registered` before relying on the answers.
 */
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <map>
#include <mutex>
#include <vector>

namespace sentora {

// NetworkManager's side of what the application asks, on a bus of the test's own: the manager
// lists its devices, a device its type, joined access point, access points and last scan, an
// access point its name bytes, address and security flags. It answers on a thread of its own,
// so calls that block the test's thread are answered. Scans requested are noted; a refused one
// is answered as NetworkManager refuses a scan too soon after the last.
class FakeNetworkManager final : public QDBusVirtualObject {
public:
    // A point left at its defaults has no security flags set, as an open network has.
    struct AccessPoint {
        QByteArray ssid;
        QString bssid;
        uint flags = 0;
        uint wpaFlags = 0;
        uint rsnFlags = 0;
    };
    // The path "/" is how a device says that it has joined no access point. lastScan is a plain
    // counter here: each scan granted adds one, so the first moves it from 1000 to 1001.
    struct Device {
        uint type = 2;  // Wi-Fi
        QString activeAccessPoint = "/";
        std::vector<QString> accessPoints;
        qint64 lastScan = 1000;
    };

    static constexpr auto root = "/org/freedesktop/NetworkManager";

    // The object moves to its thread before it is registered, so the first call is already
    // delivered there. SubPath also brings calls for the devices and access points below the root
    // to this one object.
    explicit FakeNetworkManager(QDBusConnection bus) : bus_(std::move(bus)) {
        thread_.start();
        moveToThread(&thread_);
        registered = bus_.registerService("org.freedesktop.NetworkManager") &&
                     bus_.registerVirtualObject(root, this, QDBusConnection::SubPath);
    }
    // Leaving the bus comes first so that no new calls arrive. The thread must then have ended
    // before the members go, since a call in progress uses the maps and the mutex, and a QThread
    // must not be destroyed while running.
    ~FakeNetworkManager() override {
        bus_.unregisterObject(root);
        bus_.unregisterService("org.freedesktop.NetworkManager");
        thread_.quit();
        thread_.wait();
    }

    bool registered = false;

    // A device named `name` ("/org/freedesktop/NetworkManager/Devices/<name>").
    QString addDevice(const QString& name, uint type = 2) {
        std::lock_guard lock(mutex_);
        const auto path = QStringLiteral("%1/Devices/%2").arg(root, name);
        // Creates the entry with its defaults if the path is new.
        devices_[path].type = type;
        // The map sorts by path, so this list keeps the order of adding for GetDevices. Adding a
        // name twice would list it twice.
        order_.push_back(path);
        return path;
    }
    // An access point that `device` hears, named `name` ("…/AccessPoint/<name>").
    QString addAccessPoint(const QString& device, const QString& name, AccessPoint point) {
        std::lock_guard lock(mutex_);
        const auto path = QStringLiteral("%1/AccessPoint/%2").arg(root, name);
        points_[path] = std::move(point);
        // An unknown device path would create an entry here that GetDevices does not list, so add
        // the device first.
        devices_[device].accessPoints.push_back(path);
        return path;
    }
    // Sends no signal: a client learns of the change only by reading the properties again.
    void changeAccessPoint(const QString& path, AccessPoint point) {
        std::lock_guard lock(mutex_);
        points_[path] = std::move(point);
    }
    // `device` joins `point` ("/" leaves), announced as NetworkManager announces it.
    void join(const QString& device, const QString& point) {
        {
            std::lock_guard lock(mutex_);
            devices_[device].activeAccessPoint = point;
        }
        // The new value is stored before the signal goes out, so a client that reads back on
        // hearing it finds the joined point.
        auto changed = QDBusMessage::createSignal(device, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        changed << QString("org.freedesktop.NetworkManager.Device.Wireless")
                << QVariantMap{{"ActiveAccessPoint", QVariant::fromValue(QDBusObjectPath(point))}} << QStringList();
        bus_.send(changed);
    }
    // Signals a change that must wake nothing: an access point's strength.
    void announceStrength(const QString& point) {
        // Only the signal carries the strength of 40. Nothing is stored, and a read still answers
        // 70.
        auto changed = QDBusMessage::createSignal(point, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        changed << QString("org.freedesktop.NetworkManager.AccessPoint") << QVariantMap{{"Strength", uchar(40)}}
                << QStringList();
        bus_.send(changed);
    }
    void setRefusesScans(bool refuses) {
        std::lock_guard lock(mutex_);
        refusesScans_ = refuses;
    }
    // Names appear in the order requested, with repeats, and include those of refused scans.
    std::vector<QByteArray> scannedNames() const {
        std::lock_guard lock(mutex_);
        return scanned_;
    }
    // Counts every message that reaches handleMessage, also those it does not handle, so comparing
    // two readings shows whether a client asked anything in between.
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    QString introspect(const QString&) const override { return {}; }
    // Holds the mutex for the whole call, so an answer never mixes states from before and after a
    // change.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        const auto method = message.member();
        const auto path = message.path();
        const auto& args = message.arguments();
        if (method == "GetDevices") {
            QList<QDBusObjectPath> all;
            for (const auto& device : order_) all.append(QDBusObjectPath(device));
            return reply(message.createReply(QVariant::fromValue(all)));
        }
        // Only the property name is used; the interface name in the first argument is ignored.
        if (method == "Get" && args.size() == 2) {
            const auto value = properties(path).value(args[1].toString());
            // An unknown path and an unknown property both end here, because each gives an invalid
            // value.
            if (!value.isValid())
                return reply(message.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs", "no"));
            // The D-Bus reply to Get is typed as a variant, so the value has to be wrapped rather
            // than sent bare.
            return reply(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        }
        // Unlike Get, an unknown path is answered with an empty map and not with an error.
        if (method == "GetAll") return reply(message.createReply(properties(path)));
        // The path is checked first because indexing the map would otherwise add a device for it.
        if (method == "GetAllAccessPoints" && devices_.contains(path)) {
            QList<QDBusObjectPath> all;
            for (const auto& point : devices_[path].accessPoints) all.append(QDBusObjectPath(point));
            return reply(message.createReply(QVariant::fromValue(all)));
        }
        if (method == "RequestScan" && devices_.contains(path)) {
            // A missing argument gives empty options, and so a scan without names.
            const auto options = qdbus_cast<QVariantMap>(args.value(0));
            // Names are noted before the refusal is decided, so a test can see what was asked for
            // even when the scan is turned down.
            for (const auto& name : qdbus_cast<QList<QByteArray>>(options.value("ssids"))) scanned_.push_back(name);
            if (refusesScans_) {
                return reply(message.createErrorReply("org.freedesktop.NetworkManager.Device.NotAllowed",
                                                      "Scanning not allowed immediately following previous scan"));
            }
            // Only a granted scan moves LastScan, so a client comparing it before and after can
            // tell the two outcomes apart.
            ++devices_[path].lastScan;
            return reply(message.createReply());
        }
        return false;
    }

private:
    // Call with the mutex held: it is not recursive, so locking again here would deadlock.
    // Properties of several interfaces share one map, and a path that is neither a device nor an
    // access point gives an empty one.
    QVariantMap properties(const QString& path) const {
        if (const auto device = devices_.find(path); device != devices_.end()) {
            return {{"DeviceType", device->second.type},
                    {"ActiveAccessPoint", QVariant::fromValue(QDBusObjectPath(device->second.activeAccessPoint))},
                    {"LastScan", device->second.lastScan}};
        }
        if (const auto point = points_.find(path); point != points_.end()) {
            // Strength is a D-Bus byte, hence the uchar; a plain number would be sent with another
            // type.
            return {{"Ssid", point->second.ssid},         {"HwAddress", point->second.bssid},
                    {"Flags", point->second.flags},       {"WpaFlags", point->second.wpaFlags},
                    {"RsnFlags", point->second.rsnFlags}, {"Strength", uchar(70)}};
        }
        return {};
    }
    // Passes on whether the message could be sent, which handleMessage returns as handled or not.
    bool reply(const QDBusMessage& answer) { return bus_.send(answer); }

    QDBusConnection bus_;
    QThread thread_;
    // Mutable so that the const readers can lock it too.
    mutable std::mutex mutex_;
    std::map<QString, Device> devices_;
    std::vector<QString> order_;
    std::map<QString, AccessPoint> points_;
    bool refusesScans_ = false;
    std::vector<QByteArray> scanned_;
    int calls_ = 0;
};

}  // namespace sentora
