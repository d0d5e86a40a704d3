/*
 * Relays Qt's application state changes to one stored handler; the QGuiApplication must exist
 * before the constructor connects to it.
 */
#include "shell/QtAppActivity.h"

#include <QGuiApplication>

namespace sentora {

QtAppActivity::QtAppActivity() {
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] {
        if (onChange_) onChange_();
    });
}

bool QtAppActivity::isActive() const { return QGuiApplication::applicationState() == Qt::ApplicationActive; }

}  // namespace sentora
