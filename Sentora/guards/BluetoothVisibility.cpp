/*
 * Asks BlueZ over D-Bus for its objects, picks out the adapters and reduces them to one visibility
 * value. After start(), each relevant BlueZ signal leads to refresh(), which sends an asynchronous
 * call; answered() parses the reply and announces the value if it changed. Two flags keep a single
 * call in flight without losing a change that arrives meanwhile.
 */
#include "guards/BluetoothVisibility.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>

namespace sentora {
namespace {

constexpr auto objectManager = "org.freedesktop.DBus.ObjectManager";
constexpr auto properties = "org.freedesktop.DBus.Properties";

// The adapters in GetManagedObjects' answer, a{oa{sa{sv}}}.
std::vector<BluetoothAdapterState> adaptersIn(const QDBusArgument& objects) {
    std::vector<BluetoothAdapterState> adapters;
    objects.beginMap();
    while (!objects.atEnd()) {
        objects.beginMapEntry();
        QDBusObjectPath path;
        // The path isn't used, but it must be read to move on to the interfaces stored under it.
        objects >> path;
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            QString interface;
            QVariantMap values;
            objects >> interface >> values;
            objects.endMapEntry();
            // Skips only after endMapEntry(), since leaving an entry open would break the reading
            // of the next one. A missing property reads as false.
            if (interface != QLatin1String(BluetoothVisibility::adapterInterface)) continue;
            adapters.push_back({values.value(QStringLiteral("Powered")).toBool(),
                                values.value(QStringLiteral("Discoverable")).toBool()});
        }
        objects.endMap();
        objects.endMapEntry();
    }
    objects.endMap();
    return adapters;
}

}  // namespace

tolva::AirDropVisibility bluetoothVisibility(const std::vector<BluetoothAdapterState>& adapters) {
    if (adapters.empty()) return tolva::AirDropVisibility::unknown;
    // Both flags must hold on the same adapter: one powered but hidden and another discoverable
    // but unpowered give off.
    const bool visible = std::ranges::any_of(adapters, [](const auto& a) { return a.powered && a.discoverable; });
    return visible ? tolva::AirDropVisibility::everyone : tolva::AirDropVisibility::off;
}

std::optional<std::vector<std::string>> bluetoothSettingsCommand(const DesktopPrograms::Find& find) {
    const std::vector<std::vector<std::string>> known = {
        {"gnome-control-center", "bluetooth"},
        {"systemsettings", "kcm_bluetooth"},
        {"blueman-manager"},
        {"blueberry"},
    };
    // Copies each command because its first word is replaced by the path found; the arguments
    // stay. With only blueman-manager installed, the result is its path alone.
    for (auto command : known) {
        if (auto path = find(command.front())) {
            command.front() = std::move(*path);
            return command;
        }
    }
    return std::nullopt;
}

BluetoothVisibility::BluetoothVisibility(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void BluetoothVisibility::start() {
    // A disconnected bus leaves started_ false, so start() can be tried again later; once started,
    // further calls do nothing.
    if (started_ || !bus_.isConnected()) return;
    started_ = true;
    const QString bluez = QString::fromLatin1(service);
    auto* watcher = new QDBusServiceWatcher(bluez, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &BluetoothVisibility::refresh);
    // The empty path matches every BlueZ object, so adapters needn't be known in advance.
    // Subscribing before the first refresh() keeps a change in between from being missed.
    bus_.connect(bluez, {}, QString::fromLatin1(properties), QStringLiteral("PropertiesChanged"), this,
                 SLOT(refresh()));
    bus_.connect(bluez, QStringLiteral("/"), QString::fromLatin1(objectManager), QStringLiteral("InterfacesAdded"),
                 this, SLOT(refresh()));
    bus_.connect(bluez, QStringLiteral("/"), QString::fromLatin1(objectManager), QStringLiteral("InterfacesRemoved"),
                 this, SLOT(refresh()));
    refresh();
}

// One question at a time; a change told meanwhile asks once more when the answer is in.
void BluetoothVisibility::refresh() {
    if (asking_) {
        // Three signals during one call lead to one more call, not three.
        askAgain_ = true;
        return;
    }
    asking_ = true;
    const auto call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QStringLiteral("/"),
                                       QString::fromLatin1(objectManager), QStringLiteral("GetManagedObjects"));
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, &BluetoothVisibility::answered);
}

void BluetoothVisibility::answered(QDBusPendingCallWatcher* call) {
    call->deleteLater();
    // Must be cleared before the refresh() below, which would otherwise only set askAgain_ and
    // send nothing.
    asking_ = false;
    const QDBusMessage reply = call->reply();
    // Stays empty on an error, a timeout or an unexpected reply, which then reads as unknown.
    std::vector<BluetoothAdapterState> adapters;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        reply.arguments().front().canConvert<QDBusArgument>()) {
        adapters = adaptersIn(reply.arguments().front().value<QDBusArgument>());
    }
    setVisibility(bluetoothVisibility(adapters));
    if (std::exchange(askAgain_, false)) refresh();
}

void BluetoothVisibility::setVisibility(tolva::AirDropVisibility visibility) {
    if (visibility_ == visibility) return;
    visibility_ = visibility;
    Q_EMIT visibilityChanged();
}

void BluetoothVisibility::showSample(tolva::AirDropVisibility visibility,
                                     std::optional<tolva::WiFiSecurityLevel> network) {
    // Set before the signal, whose listeners read it. The signal goes out even for an unchanged
    // visibility, because the network may differ.
    sampleNetwork_ = network;
    visibility_ = visibility;
    Q_EMIT visibilityChanged();
}

}  // namespace sentora
