#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "link/MainBundle.h"
#include "link/TolvaIDs.h"

namespace tolva {
namespace {

TEST(TolvaIDs, RequirementTextNamesTheTeamAndTheIdentifier) {
    EXPECT_EQ(TolvaIDs::requirement("com.brenmoor.tolva.filter"),
              "anchor apple generic and certificate leaf[subject.OU] = \"BRN4T0LVA2\" and identifier "
              "\"com.brenmoor.tolva.filter\"");
    EXPECT_EQ(TolvaIDs::appRequirement(), TolvaIDs::requirement(TolvaIDs::appBundleID));
    EXPECT_EQ(&TolvaIDs::appRequirement(), &TolvaIDs::appRequirement());
}

TEST(TolvaIDs, MachServiceEndsWithTheBuildNumberWhenItIsText) {
    const struct {
        const char* info;
        const char* suffix;
    } cases[] = {
        {R"({"CFBundleVersion":"212"})", "212"},
        {R"({"CFBundleVersion":7})", "0"},
        {R"({"CFBundleVersion":null})", "0"},
        {R"({})", "0"},
        {R"([])", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TolvaIDs::filterMachService(JSON::Value::parse(c.info)),
                  std::string("BRN4T0LVA2.com.brenmoor.tolva.filter.xpc.") + c.suffix)
            << c.info;
    }
    const auto build = MainBundle::infoDictionary().at("CFBundleVersion").get<std::string>();
    EXPECT_FALSE(build.empty());
    EXPECT_EQ(TolvaIDs::filterMachService(), "BRN4T0LVA2.com.brenmoor.tolva.filter.xpc." + build);
}

}  // namespace
}  // namespace tolva
