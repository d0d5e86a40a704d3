/*
 * A last verdict of deny outranks the count, which only decides between the other two kinds.
 */
#include "geo/ArcStyle.h"

namespace tolva::ArcStyle {

Kind kind(std::optional<Action> lastVerdict, int blockedCount) {
    if (lastVerdict == Action::deny) return Kind::blocked;
    return blockedCount > 0 ? Kind::partlyBlocked : Kind::allowed;
}

}  // namespace tolva::ArcStyle
