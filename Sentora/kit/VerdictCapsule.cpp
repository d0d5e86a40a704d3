#include "kit/VerdictCapsule.h"

#include "foundation/Localization.h"
#include "kit/Theme.h"

namespace sentora {

VerdictLook VerdictLook::of(VerdictKind kind) {
    switch (kind) {
        case VerdictKind::allowed: return {"Allowed", theme::success};
        case VerdictKind::blocked: return {"Blocked", theme::danger};
        case VerdictKind::asked: return {"Asked you", theme::warning};
        case VerdictKind::flagged: return {"Flagged", theme::warning};
    }
    return of(VerdictKind::allowed);
}

namespace {

std::optional<VerdictKind> kindNamed(const QString& name) {
    return tolva::fromRawValue<VerdictKind>(name.toStdString());
}

}  // namespace

QString Verdicts::text(const QString& kind) const {
    const auto known = kindNamed(kind);
    return known ? QString::fromStdString(tolva::localized(VerdictLook::of(*known).text)) : QString();
}

QColor Verdicts::colour(const QString& kind) const {
    const auto known = kindNamed(kind);
    return known ? VerdictLook::of(*known).colour : QColor();
}

}  // namespace sentora
