#pragma once

#include <cstddef>

namespace tolva::platform {

// Raises the calling process's soft limit on open descriptors to its hard limit (a service
// manager starts services with a soft limit of 1,024, kept low for old programs that use
// select()), and returns the limit in force afterwards.
std::size_t raiseDescriptorLimit();

}  // namespace tolva::platform
