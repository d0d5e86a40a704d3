#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <filesystem>
#include <map>
#include <set>

#include "link/InstallLocation.h"
#include "link/SystemExtensionActivator.h"

class QDBusError;
class QDBusMessage;

namespace sentora {

// Makes the filter service active through the service manager's interface (systemd on the
// system bus): it enables the service's unit and starts it, and reads the unit's state when
// asked for the status. Without the right to do so the service manager first answers that
// interactive authorization is required: that is the user's approval, and the request is made
// again allowing the desktop's authentication agent to ask for the password. Every state is set
// and told on the GUI thread.
class SystemdFilterActivator final : public QObject, public SystemExtensionActivator {
    Q_OBJECT

public:
    struct Configuration {
        QString unit = QStringLiteral("tolva-filter.service");
        std::filesystem::path executable;  // the running application
        InstallLocation installed;
    };

    // How long the service manager may take over a request that waits for the user's password.
    static constexpr int interactiveTimeoutMs = 10 * 60 * 1000;

    SystemdFilterActivator(Configuration configuration, QDBusConnection bus);
    ~SystemdFilterActivator() override;

    // SystemExtensionActivator
    void activate() override;
    void refreshStatus() override;

    const State& state() const { return state_; }

private Q_SLOTS:
    // The service manager's JobRemoved(id, job, unit, result).
    void jobRemoved(const QDBusMessage& signal);

private:
    // One attempt: enable the unit, then start it; `interactive` lets the service manager ask.
    void request(bool interactive);
    void start(bool interactive);
    void failed(const QDBusError& error, bool interactive);
    void jobFinished(const QString& result);
    void statusFound(const QVariantMap& properties);
    void setState(State next);

    const Configuration configuration_;
    QDBusConnection bus_;
    State state_;
    // Start jobs waiting to end, and jobs that ended before their start's answer came.
    std::set<QString> startJobs_;
    std::map<QString, QString> endedJobs_;
};

}  // namespace sentora
