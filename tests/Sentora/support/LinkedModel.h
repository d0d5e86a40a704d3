#pragma once

#include <QTest>
#include <memory>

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

// The application's model on its own database, linked to a filter on its simulated source, with
// the extension reported active. Flows that ask are let through once by the autopilot.
struct LinkedModel {
    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    FakeServices services;
    std::unique_ptr<AppModel> model;

    explicit LinkedModel(SimulatedFilter& filter) {
        services.database = tolva::testing::inMemoryDatabase();
        services.makeLink = filter.linkMaker(scheduler);
        model = std::make_unique<AppModel>(services, AppModel::Context{scheduler, activity, menuTracking});
        services.autopilot->verdict = FakeAutopilot::allowOnce();
        services.activator->onChange({SystemExtensionActivator::State::Kind::activated, {}});
    }

    // Whether the link came up within `ceilingMs`.
    bool connected(int ceilingMs) {
        return QTest::qWaitFor([&] { return model->firewall().extensionState() == LinkState::connectedWith(true); },
                               ceilingMs);
    }
};

}  // namespace sentora::testing
