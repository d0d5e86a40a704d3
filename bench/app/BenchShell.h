#pragma once

#include "menubar/MenuTracking.h"
#include "scheduling/ManualScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "shell/StandInServices.h"

namespace sentora {

// The model on stand-in services and a manual clock, as snapshot mode draws it.
struct Shell {
    ManualScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    StandInServices services;
    AppModel model{services, {scheduler, activity, menuTracking}};
};

}  // namespace sentora
