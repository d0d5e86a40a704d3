#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QStringList>

namespace sentora {

// The value of the property `name` of a QML table of named constants (`IconPalettes`,
// `GlowColors`), or `fallback` when `name` is not one of the table's `names`.
template <class T>
T namedValue(const QObject& table, const QStringList& names, const QString& name, const T& fallback) {
    if (!names.contains(name)) return fallback;
    const auto index = table.metaObject()->indexOfProperty(name.toUtf8().constData());
    if (index < 0) return fallback;
    return table.metaObject()->property(index).read(&table).template value<T>();
}

}  // namespace sentora
