#pragma once

#include <QQmlEngine>
#include <QVariant>

#include "shell/AppCommands.h"
#include "shell/AppModel.h"
#include "shell/WindowRouter.h"

namespace sentora {

// The model's windows as the application opens them: one engine, the router and the commands, and
// every window given the model and the commands.
struct ModelWindows {
    explicit ModelWindows(AppModel& model) : commands(model, windows) {
        windows.setInitialProperties(
            {{"model", QVariant::fromValue(&model)}, {"commands", QVariant::fromValue(&commands)}});
    }

    QQmlEngine engine;
    WindowRouter windows{engine};
    AppCommands commands;
};

}  // namespace sentora
