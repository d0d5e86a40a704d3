/*
 * Pins the code-signing requirement text and the Mach service name to literal strings, so a
 * changed identifier fails here.
 */
#include <gtest/gtest.h>

#include "link/BuildVersion.h"
#include "link/TolvaIDs.h"

namespace tolva {
namespace {

TEST(TolvaIDs, RequirementTextNamesTheTeamAndTheIdentifier) {
    EXPECT_EQ(TolvaIDs::requirement("com.brenmoor.tolva.filter"),
              "anchor apple generic and certificate leaf[subject.OU] = \"BRN4T0LVA2\" and identifier "
              "\"com.brenmoor.tolva.filter\"");
    EXPECT_EQ(TolvaIDs::appRequirement(), TolvaIDs::requirement(TolvaIDs::appBundleID));
    // Comparing addresses checks that both calls return the same string object.
    EXPECT_EQ(&TolvaIDs::appRequirement(), &TolvaIDs::appRequirement());
}

TEST(TolvaIDs, MachServiceEndsWithTheBuildNumber) {
    // An empty number would let a name ending in a bare dot pass.
    ASSERT_FALSE(BuildVersion::buildNumber.empty());
    EXPECT_EQ(TolvaIDs::filterMachService(),
              "BRN4T0LVA2.com.brenmoor.tolva.filter.xpc." + std::string(BuildVersion::buildNumber));
}

}  // namespace
}  // namespace tolva
