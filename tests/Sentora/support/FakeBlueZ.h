#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QThread>
#include <QVariantMap>
#include <map>
#include <mutex>

namespace sentora {

// BlueZ's side of what the application asks, on a bus of the test's own: the object manager at
// "/" lists the adapters with their Powered and Discoverable properties, and changes are
// announced as BlueZ announces them (PropertiesChanged, InterfacesAdded, InterfacesRemoved). It
// answers on a thread of its own.
class FakeBlueZ final : public QDBusVirtualObject {
public:
    using Interfaces = QMap<QString, QVariantMap>;
    using Objects = QMap<QDBusObjectPath, Interfaces>;
    static constexpr auto adapterInterface = "org.bluez.Adapter1";

    explicit FakeBlueZ(QDBusConnection bus) : bus_(std::move(bus)) {
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<Objects>();
        thread_.start();
        moveToThread(&thread_);
        registered =
            bus_.registerService("org.bluez") && bus_.registerVirtualObject("/", this, QDBusConnection::SubPath);
    }
    ~FakeBlueZ() override {
        bus_.unregisterObject("/");
        bus_.unregisterService("org.bluez");
        thread_.quit();
        thread_.wait();
    }

    bool registered = false;

    // An adapter "/org/bluez/<name>" appears.
    void addAdapter(const QString& name, bool powered, bool discoverable) {
        const auto path = "/org/bluez/" + name;
        {
            std::lock_guard lock(mutex_);
            adapters_[path] = properties(powered, discoverable);
        }
        auto added = QDBusMessage::createSignal("/", "org.freedesktop.DBus.ObjectManager", "InterfacesAdded");
        added << QVariant::fromValue(QDBusObjectPath(path))
              << QVariant::fromValue(Interfaces{{adapterInterface, properties(powered, discoverable)}});
        bus_.send(added);
    }
    void removeAdapter(const QString& name) {
        const auto path = "/org/bluez/" + name;
        {
            std::lock_guard lock(mutex_);
            adapters_.erase(path);
        }
        auto removed = QDBusMessage::createSignal("/", "org.freedesktop.DBus.ObjectManager", "InterfacesRemoved");
        removed << QVariant::fromValue(QDBusObjectPath(path)) << QStringList{adapterInterface};
        bus_.send(removed);
    }
    // The adapter's properties change, as the desktop's Bluetooth settings change them.
    void setAdapter(const QString& name, bool powered, bool discoverable) {
        const auto path = "/org/bluez/" + name;
        {
            std::lock_guard lock(mutex_);
            adapters_[path] = properties(powered, discoverable);
        }
        auto changed = QDBusMessage::createSignal(path, "org.freedesktop.DBus.Properties", "PropertiesChanged");
        changed << QString(adapterInterface) << properties(powered, discoverable) << QStringList();
        bus_.send(changed);
    }
    int calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        std::lock_guard lock(mutex_);
        ++calls_;
        if (message.member() != "GetManagedObjects" || message.path() != "/") return false;
        Objects objects;
        // A device object beside the adapters, as BlueZ lists paired devices: not an adapter.
        objects[QDBusObjectPath("/org/bluez/hci0/dev_00_11_22_33_44_55")] = {{"org.bluez.Device1", {{"Paired", true}}}};
        for (const auto& [path, values] : adapters_) objects[QDBusObjectPath(path)] = {{adapterInterface, values}};
        return bus_.send(message.createReply(QVariant::fromValue(objects)));
    }

private:
    static QVariantMap properties(bool powered, bool discoverable) {
        return {{"Powered", powered}, {"Discoverable", discoverable}, {"Alias", QString("desk")}};
    }

    QDBusConnection bus_;
    QThread thread_;
    mutable std::mutex mutex_;
    std::map<QString, QVariantMap> adapters_;
    int calls_ = 0;
};

}  // namespace sentora
