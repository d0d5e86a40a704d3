#include "link/SystemdFilterActivator.h"

#include <spdlog/spdlog.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include "Log.h"
#include "foundation/Localization.h"

namespace sentora {
namespace {

constexpr auto service = "org.freedesktop.systemd1";
constexpr auto managerPath = "/org/freedesktop/systemd1";
constexpr auto manager = "org.freedesktop.systemd1.Manager";
constexpr auto unitInterface = "org.freedesktop.systemd1.Unit";
constexpr auto interactionRequired = "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired";
// At most this many ended jobs are remembered while their start's answer is on its way.
constexpr std::size_t endedJobsKept = 16;

auto log() { return tolva::platform::logger("activation"); }

using Kind = SystemExtensionActivator::State::Kind;

QDBusMessage managerCall(const char* method, bool interactive) {
    auto call = QDBusMessage::createMethodCall(service, managerPath, manager, method);
    call.setInteractiveAuthorizationAllowed(interactive);
    return call;
}

// Runs `then` with the finished call on the GUI thread, unless `context` is gone by then.
template <class Then>
void whenAnswered(QObject* context, const QDBusPendingCall& call, Then then) {
    auto* watcher = new QDBusPendingCallWatcher(call, context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [then = std::move(then)](QDBusPendingCallWatcher* finished) mutable {
                         finished->deleteLater();
                         then(*finished);
                     });
}

}  // namespace

SystemdFilterActivator::SystemdFilterActivator(Configuration configuration, QDBusConnection bus)
    : configuration_(std::move(configuration)), bus_(std::move(bus)) {
    // Taken whole: a slot with typed arguments can miss signals while the bus types are unknown.
    bus_.connect(service, managerPath, manager, "JobRemoved", this, SLOT(jobRemoved(QDBusMessage)));
}

SystemdFilterActivator::~SystemdFilterActivator() = default;

void SystemdFilterActivator::activate() {
    if (!configuration_.installed.contains(configuration_.executable)) {
        setState({Kind::failed, tolva::localizedFormat("Move Sentora to %@, then open it from there.",
                                                       {configuration_.installed.prefix.string()})});
        return;
    }
    setState({Kind::activating, {}});
    // The service manager sends job signals only to clients that asked for them; the start waits
    // for that (and for this end's own subscription, sent before it) to be in place.
    whenAnswered(this, bus_.asyncCall(managerCall("Subscribe", false)),
                 [this](QDBusPendingCallWatcher&) { request(false); });
}

void SystemdFilterActivator::request(bool interactive) {
    auto enable = managerCall("EnableUnitFiles", interactive);
    enable << QStringList{configuration_.unit} << false << true;
    const int timeout = interactive ? interactiveTimeoutMs : -1;
    whenAnswered(this, bus_.asyncCall(enable, timeout), [this, interactive](QDBusPendingCallWatcher& answer) {
        if (answer.isError()) return failed(answer.error(), interactive);
        start(interactive);
    });
}

void SystemdFilterActivator::start(bool interactive) {
    auto start = managerCall("StartUnit", interactive);
    start << configuration_.unit << QStringLiteral("replace");
    const int timeout = interactive ? interactiveTimeoutMs : -1;
    whenAnswered(this, bus_.asyncCall(start, timeout), [this, interactive](QDBusPendingCallWatcher& answer) {
        const QDBusPendingReply<QDBusObjectPath> job = answer;
        if (job.isError()) return failed(job.error(), interactive);
        const auto path = job.value().path();
        if (auto ended = endedJobs_.find(path); ended != endedJobs_.end()) {
            const auto result = ended->second;
            endedJobs_.erase(ended);
            return jobFinished(result);
        }
        startJobs_.insert(path);
    });
}

void SystemdFilterActivator::failed(const QDBusError& error, bool interactive) {
    if (error.name() == interactionRequired && !interactive) {
        // The user's approval is wanted: ask again, letting the desktop ask for the password.
        setState({Kind::needsUserApproval, {}});
        return request(true);
    }
    log()->error("activation failed: {}", error.message().toStdString());
    setState({Kind::failed, error.message().toStdString()});
}

void SystemdFilterActivator::jobRemoved(const QDBusMessage& signal) {
    const auto arguments = signal.arguments();
    if (arguments.size() != 4 || arguments[2].toString() != configuration_.unit) return;
    const auto job = qvariant_cast<QDBusObjectPath>(arguments[1]).path();
    const auto result = arguments[3].toString();
    if (startJobs_.erase(job) == 0) {
        // Its start's answer may still be on its way.
        if (endedJobs_.size() >= endedJobsKept) endedJobs_.erase(endedJobs_.begin());
        endedJobs_[job] = result;
        return;
    }
    jobFinished(result);
}

void SystemdFilterActivator::jobFinished(const QString& result) {
    log()->info("activation finished: {}", result.toStdString());
    if (result == QLatin1String("done")) return setState({Kind::activated, {}});
    setState({Kind::failed,
              tolva::localizedFormat("The Sentora filter service did not start (%@).", {result.toStdString()})});
}

void SystemdFilterActivator::refreshStatus() {
    auto load = managerCall("LoadUnit", false);
    load << configuration_.unit;
    // A status request that fails is forgotten: the state keeps its value.
    whenAnswered(this, bus_.asyncCall(load), [this](QDBusPendingCallWatcher& answer) {
        const QDBusPendingReply<QDBusObjectPath> unit = answer;
        if (unit.isError()) return;
        auto read =
            QDBusMessage::createMethodCall(service, unit.value().path(), "org.freedesktop.DBus.Properties", "GetAll");
        read << QString::fromLatin1(unitInterface);
        whenAnswered(this, bus_.asyncCall(read), [this](QDBusPendingCallWatcher& properties) {
            const QDBusPendingReply<QVariantMap> found = properties;
            if (!found.isError()) statusFound(found.value());
        });
    });
}

void SystemdFilterActivator::statusFound(const QVariantMap& properties) {
    // Not installed (or masked): nothing is known, and the state stays.
    if (properties.value("LoadState").toString() != QLatin1String("loaded")) return;
    const auto active = properties.value("ActiveState").toString();
    Kind found;
    if (active == QLatin1String("active") || active == QLatin1String("reloading")) {
        found = Kind::activated;
    } else if (active == QLatin1String("inactive") || active == QLatin1String("failed")) {
        // Installed but not running: starting it takes the user's approval.
        found = Kind::needsUserApproval;
    } else {
        return;  // on its way up or down
    }
    if (found != state_.kind) setState({found, {}});
}

void SystemdFilterActivator::setState(State next) {
    state_ = std::move(next);
    if (onChange) onChange(state_);
}

}  // namespace sentora
