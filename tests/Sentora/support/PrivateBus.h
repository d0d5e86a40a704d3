#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <atomic>
#include <csignal>

#include <sys/prctl.h>

namespace sentora {

// A message bus of the test's own (dbus-daemon with the session configuration), so that services
// the application talks to on the system bus can be played by fakes. Connections made through
// it end with it.
class PrivateBus {
public:
    PrivateBus() {
        // A test that crashes never reaches the destructor: the bus goes with the test anyway,
        // rather than living on with whatever the test's descriptors held.
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted(30'000)) return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(30'000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const auto& name : names_) QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(30'000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the bus did not start.
    const QString& address() const { return address_; }
    // A new connection to the bus.
    QDBusConnection connect() {
        static std::atomic<int> made = 0;
        names_.append(QStringLiteral("private-bus-%1").arg(made++));
        return QDBusConnection::connectToBus(address_, names_.back());
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

}  // namespace sentora
