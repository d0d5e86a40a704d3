/*
 * Runs the filter as a child process and translates the process's signals into activation states.
 * Activation either reports the child already running or builds a new one, whose started, error
 * and finished handlers later set the outcome. Each change goes through one setter, which stores
 * the state and then tells the listener.
 */
#include "link/SimulatedFilterActivator.h"

#include <spdlog/spdlog.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "Log.h"
#include "foundation/Localization.h"

namespace sentora {
namespace {

auto log() { return tolva::platform::logger("activation"); }

using Kind = SystemExtensionActivator::State::Kind;

// How long the filter gets to stop when the activator goes.
constexpr int stopTimeoutMs = 5000;

}  // namespace

SimulatedFilterActivator::SimulatedFilterActivator(Configuration configuration)
    : configuration_(std::move(configuration)) {}

SimulatedFilterActivator::~SimulatedFilterActivator() {
    if (!filter_) return;
    // Disconnected first, or the child's end during the waits below would report a failure from an
    // activator being destroyed.
    filter_->disconnect(this);
    filter_->terminate();
    // The destructor can block for up to 10 seconds: 5 after the polite request and 5 after the
    // kill.
    if (!filter_->waitForFinished(stopTimeoutMs)) {
        filter_->kill();
        filter_->waitForFinished(stopTimeoutMs);
    }
}

void SimulatedFilterActivator::activate() {
    setState({Kind::activating, {}});
    // A running child will not emit started again, so it is reported here; one still starting is
    // left to its started handler.
    if (filter_ && filter_->state() != QProcess::NotRunning) {
        if (filter_->state() == QProcess::Running) setState({Kind::activated, {}});
        return;
    }
    // Deleted later because activate may be called from onChange while the old process is still
    // emitting its finished signal.
    if (filter_) filter_->deleteLater();
    filter_ = new QProcess(this);
    filter_->setProgram(QString::fromStdString(configuration_.filterProgram.string()));
    filter_->setArguments(
        {"--simulated", "--application", QString::fromStdString(configuration_.application.string())});
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const auto& entry : configuration_.environment) {
        // Splits at the first equals sign: "A=b=c" sets A to "b=c", and a bare "A" sets A to an
        // empty value.
        const auto equals = entry.find('=');
        environment.insert(QString::fromStdString(entry.substr(0, equals)),
                           QString::fromStdString(equals == std::string::npos ? "" : entry.substr(equals + 1)));
    }
    filter_->setProcessEnvironment(environment);
    filter_->setProcessChannelMode(QProcess::ForwardedChannels);
    auto* process = filter_;
    connect(process, &QProcess::started, this, [this] {
        log()->info("activation finished: the simulated filter runs");
        setState({Kind::activated, {}});
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        // Only a failed start is handled here, as finished never follows it. A crash does emit
        // finished and would otherwise be reported twice.
        if (error != QProcess::FailedToStart) return;
        log()->error("activation failed: {}", process->errorString().toStdString());
        setState({Kind::failed, tolva::localizedFormat("The Sentora filter could not start: %@",
                                                       {process->errorString().toStdString()})});
    });
    // An end the activator did not ask for counts as failure, even with exit status 0.
    connect(process, &QProcess::finished, this, [this](int status, QProcess::ExitStatus how) {
        const auto why =
            how == QProcess::CrashExit ? std::string("it crashed") : "exit status " + std::to_string(status);
        log()->error("the simulated filter ended: {}", why);
        setState({Kind::failed, tolva::localizedFormat("The Sentora filter stopped (%@).", {why})});
    });
    // Started last, so that the handlers are connected before the first signal.
    process->start();
}

void SimulatedFilterActivator::refreshStatus() {
    if (filter_ && filter_->state() == QProcess::Running && state_.kind != Kind::activated) {
        setState({Kind::activated, {}});
    }
}

void SimulatedFilterActivator::setState(State next) {
    state_ = std::move(next);
    if (onChange) onChange(state_);
}

}  // namespace sentora
