#pragma once

#include <QTest>
#include <string>

#include "firewall/Firewall.h"
#include "menubar/MenuTracking.h"
#include "scheduling/BootClockScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "support/FakeServices.h"
#include "support/Fakes.h"
#include "support/SimulatedFilter.h"
#include "support/TestDatabase.h"

namespace sentora::testing {

// The model over a database of its own and the real link, to the filter daemon on its simulated
// source playing `flows`. Until a test says otherwise every flow that asks is let through once.
struct ModelOnFilter {
    // Generous: the filter listens after its self-probe, and the scenario's flows come seconds in.
    static constexpr int ceilingMs = 60'000;

    explicit ModelOnFilter(const std::string& flows) : filter(flows) {
        services.database = tolva::testing::inMemoryDatabase();
        services.makeLink = filter.linkMaker(scheduler);
        model = std::make_unique<AppModel>(services, AppModel::Context{scheduler, activity, menuTracking});
        services.autopilot->verdict = FakeAutopilot::allowOnce();
        services.activator->onChange({SystemExtensionActivator::State::Kind::activated, {}});
    }
    // The link is up and the scenario's first flow has reached the model.
    bool connected() {
        return QTest::qWaitFor([&] { return model->firewall().extensionState() == LinkState::connectedWith(true); },
                               ceilingMs) &&
               QTest::qWaitFor([&] { return model->eventsReceived() >= 1; }, ceilingMs);
    }

    SimulatedFilter filter;
    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    FakeServices services;
    std::unique_ptr<AppModel> model;
};

}  // namespace sentora::testing
