#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

#include "foundation/RawValue.h"

namespace sentora {

// The verdict a connection received, as its capsule names it.
enum class VerdictKind { allowed, blocked, asked, flagged };

}  // namespace sentora

template <>
inline constexpr auto tolva::enumCases<sentora::VerdictKind> = std::to_array<tolva::EnumCase<sentora::VerdictKind>>({
    {sentora::VerdictKind::allowed, "allowed"},
    {sentora::VerdictKind::blocked, "blocked"},
    {sentora::VerdictKind::asked, "asked"},
    {sentora::VerdictKind::flagged, "flagged"},
});

namespace sentora {

// What a verdict capsule shows: its word (an English key) and its colour.
struct VerdictLook {
    const char* text;
    QColor colour;

    static VerdictLook of(VerdictKind kind);
};

// The capsules' looks for QML, by the kind's name: `Verdicts.text("asked")`. A name that is no
// kind gives an empty text and no colour.
class Verdicts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString text(const QString& kind) const;
    Q_INVOKABLE QColor colour(const QString& kind) const;
};

}  // namespace sentora
