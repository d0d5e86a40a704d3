#pragma once

#include <memory>

#include "menubar/MenuTracking.h"
#include "scheduling/ManualScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "support/FakeServices.h"

namespace sentora {

// A model over fake services on a manual clock. Set the services' knobs, then make().
struct ModelFixture {
    ManualScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    FakeServices services;
    std::unique_ptr<AppModel> model;

    AppModel& make() {
        model = std::make_unique<AppModel>(services, AppModel::Context{scheduler, activity, menuTracking});
        return *model;
    }
    // The journal from the entry after `mark` on.
    Journal journalSince(std::size_t mark) const {
        return Journal(services.journal.begin() + static_cast<std::ptrdiff_t>(mark), services.journal.end());
    }
};

}  // namespace sentora
