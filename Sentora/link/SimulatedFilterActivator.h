#pragma once

#include <QObject>
#include <filesystem>
#include <string>
#include <vector>

#include "link/SystemExtensionActivator.h"

class QProcess;

namespace sentora {

// Activation for development and tests: the application starts the filter program itself, as
// its own user, on the filter's simulated source, admitting this program as the application.
// The filter runs with this process's folders (TOLVA_GROUP_DIR, TOLVA_LINK_DIR) unless the
// configuration names others. It is active while that process runs, and ends with the
// activator.
class SimulatedFilterActivator final : public QObject, public SystemExtensionActivator {
    Q_OBJECT

public:
    struct Configuration {
        std::filesystem::path filterProgram;
        std::filesystem::path application;     // the program the filter admits
        std::vector<std::string> environment;  // "NAME=value", over this process's own
    };

    explicit SimulatedFilterActivator(Configuration configuration);
    ~SimulatedFilterActivator() override;

    // SystemExtensionActivator
    // Starts the filter unless it runs: activating, then activated once it has started, or failed
    // with why it could not start.
    void activate() override;
    // Activated while the filter runs; otherwise the state stays.
    void refreshStatus() override;

private:
    void setState(State next);

    const Configuration configuration_;
    QProcess* filter_ = nullptr;
    State state_;
};

}  // namespace sentora
