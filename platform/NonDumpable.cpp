/*
 * Clears the process's dumpable flag through prctl and turns a failure's errno into the returned
 * error.
 */
#include "NonDumpable.h"

#include <sys/prctl.h>

#include <cerrno>

namespace tolva::platform {

std::expected<void, std::error_code> makeNonDumpable() {
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return std::unexpected(std::error_code(errno, std::generic_category()));
    return {};
}

}  // namespace tolva::platform
