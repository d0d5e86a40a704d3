#pragma once

#include <memory>

#include "daemon/FilterOptions.h"
#include "daemon/SignalWaiter.h"
#include "foundation/Clock.h"
#include "foundation/ThreadSerialQueue.h"
#include "provider/FilterDataProvider.h"
#include "source/SimulatedFlowSource.h"

namespace tolva {

// The filter as a service: it starts the provider on its flow source (the kernel's packet queue,
// or the simulated source), tells the service
// manager when it is ready, keeps the watchdog fed while the work queue runs, and stops the
// filter on SIGTERM or SIGINT. The queues are declared first, so they outlive everything that
// queues work on them.
class FilterDaemon {
public:
    explicit FilterDaemon(FilterOptions options);
    ~FilterDaemon();

    // Runs until a signal asks it to stop; the process's exit status.
    int run(SignalWaiter& signals);

private:
    FilterOptions options_;
    SystemClock clock_;
    ThreadSerialQueue work_;
    ThreadSerialQueue listenerQueue_;
    ThreadSerialQueue batcherQueue_;
    std::unique_ptr<FlowSource> source_;
    SimulatedFlowSource* simulated_ = nullptr;  // `source_` when it is the simulated one
    ThreadSerialQueue sourceQueue_;             // plays the scenario on `source_`, so it ends first
    std::shared_ptr<FilterDataProvider> provider_;
};

}  // namespace tolva
