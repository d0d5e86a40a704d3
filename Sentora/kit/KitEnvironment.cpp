/*
 * Starts the accessibility switches from the process's preferences and sends later changes through
 * one helper that tells QML about them.
 */
#include "kit/KitEnvironment.h"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include "system/AccessibilityPrefs.h"

namespace sentora {

KitEnvironment::KitEnvironment(QObject* parent) : QObject(parent) {
    const auto prefs = AccessibilityPrefs::fromProcess();
    reduceTransparency_ = prefs.reduceTransparency;
    reduceMotion_ = prefs.reduceMotion;
    increaseContrast_ = prefs.increaseContrast;
}

bool KitEnvironment::plainGlass() const {
    // Either the scene graph backend or the graphics API may name the software renderer, so both
    // are asked.
    return QQuickWindow::sceneGraphBackend() == QStringLiteral("software") ||
           QQuickWindow::graphicsApi() == QSGRendererInterface::Software;
}

void KitEnvironment::assign(bool& field, bool value) {
    // Setting the same value again stays silent, so bindings are not evaluated for nothing.
    if (field == value) return;
    field = value;
    Q_EMIT changed();
}

}  // namespace sentora
