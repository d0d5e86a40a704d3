#pragma once

#include <cstdlib>

#include "link/FilterSetup.h"
#include "support/TemporaryFolder.h"

namespace sentora::testing {

// What the running application needs to start on a test's desktop: every folder of its own,
// inside `folder`, and a filter daemon that is not there.
inline FilterSetup appWithoutFilter(const tolva::testing::TemporaryFolder& folder) {
    setenv("TOLVA_GROUP_DIR", folder.path().c_str(), 1);
    setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
    return {.link = {.socketPath = folder / "absent.sock",
                     .filter = tolva::platform::PeerRequirement("/nonexistent/tolva-filter", 0)},
            .program = "/nonexistent/tolva-filter"};
}

}  // namespace sentora::testing
