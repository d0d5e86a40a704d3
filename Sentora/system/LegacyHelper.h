#pragma once

#include <string>

namespace sentora {

class ServiceRegistry;

// Earlier releases filtered through a privileged helper service of their own. Every start
// removes its registration when it is still there, without waiting for it and without telling
// the user; a failure is logged and tried again at the next start.
namespace LegacyHelper {

// The helper's unit name.
std::string unitName();
void unregister(ServiceRegistry& registry);

}  // namespace LegacyHelper
}  // namespace sentora
