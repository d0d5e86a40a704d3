/*
 * Asks systemd's manager object over the system bus about a unit, or has it stopped and disabled.
 * A status read blocks up to a short limit, while unregister() returns at once and chains two
 * asynchronous calls, the second sent only after the first has succeeded. Their replies need a
 * running Qt event loop.
 */
#include "system/SystemdServiceRegistry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace sentora {
namespace {

constexpr auto service = "org.freedesktop.systemd1";
constexpr auto path = "/org/freedesktop/systemd1";
constexpr auto manager = "org.freedesktop.systemd1.Manager";
// A status read happens while the application starts; the service manager answers at once or
// not at all.
constexpr int statusTimeoutMs = 2000;

QDBusMessage managerCall(const char* method) { return QDBusMessage::createMethodCall(service, path, manager, method); }

}  // namespace

ServiceRegistry::Status SystemdServiceRegistry::status(const std::string& unit) {
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return Status::notFound;
    auto call = managerCall("GetUnitFileState");
    call << QString::fromStdString(unit);
    const auto reply = bus.call(call, QDBus::Block, statusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return Status::notFound;
    const auto state = reply.arguments().first().toString();
    // Any state not listed, such as "static", counts as enabled.
    if (state == "disabled" || state == "masked" || state == "masked-runtime" || state == "bad") {
        return Status::notRegistered;
    }
    return Status::enabled;
}

void SystemdServiceRegistry::unregister(const std::string& unit, Completion done) {
    auto bus = QDBusConnection::systemBus();
    const auto name = QString::fromStdString(unit);
    // Stop it, then remove its links; the first failure is the answer.
    auto stop = managerCall("StopUnit");
    stop << name << QStringLiteral("replace");
    auto* stopping = new QDBusPendingCallWatcher(bus.asyncCall(stop));
    // The name and callback are captured by copy because unregister() has returned by the time the
    // reply comes. The watcher has no parent, so it must delete itself, and only later, as it is
    // still emitting its signal.
    QObject::connect(stopping, &QDBusPendingCallWatcher::finished, [bus, name, done](QDBusPendingCallWatcher* watcher) {
        watcher->deleteLater();
        if (watcher->isError()) return done(watcher->error().message().toStdString());
        auto disable = managerCall("DisableUnitFiles");
        // The false is systemd's runtime argument: the lasting links are removed, not those that
        // hold only until a reboot.
        disable << QStringList{name} << false;
        auto* disabling = new QDBusPendingCallWatcher(QDBusConnection(bus).asyncCall(disable));
        QObject::connect(disabling, &QDBusPendingCallWatcher::finished, [done](QDBusPendingCallWatcher* second) {
            second->deleteLater();
            if (second->isError()) return done(second->error().message().toStdString());
            done(std::nullopt);
        });
    });
}

}  // namespace sentora
