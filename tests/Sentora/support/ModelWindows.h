#pragma once

#include <QQmlEngine>
#include <QVariant>
#include <QVariantMap>

#include "shell/AppCommands.h"
#include "shell/AppModel.h"
#include "shell/WindowRouter.h"

namespace sentora {

// The model's windows as the application opens them: one engine, the router and the commands, and
// every window given the model and the commands, and whatever else the caller asks of it
// (`properties`: a snapshot's drawing, the start page, a page's variant).
struct ModelWindows {
    explicit ModelWindows(AppModel& model, QVariantMap properties = {}) : commands(model, windows) {
        properties.insert("model", QVariant::fromValue(&model));
        properties.insert("commands", QVariant::fromValue(&commands));
        windows.setInitialProperties(std::move(properties));
    }

    QQmlEngine engine;
    WindowRouter windows{engine};
    AppCommands commands;
};

}  // namespace sentora
