#pragma once

#include <QSettings>
#include <QString>

namespace sentora {

// Points every user-scope settings file, native and INI alike, at `folder`: what a run stores
// stays there, and the user's own settings neither reach it nor change.
inline void keepUserSettingsIn(const QString& folder) {
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, folder);
    }
}

}  // namespace sentora
