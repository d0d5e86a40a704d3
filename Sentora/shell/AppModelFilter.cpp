// Turning the content filter on and checking it.

#include "shell/AppModel.h"

namespace sentora {

// The filter service applies its on/off state itself once the link is up; until the model
// drives it here, its own stored state stands and the check stays unknown.
void AppModel::enableFilter() {}

void AppModel::checkFilter() {}

}  // namespace sentora
