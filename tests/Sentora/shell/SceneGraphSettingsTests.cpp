#include <gtest/gtest.h>
#include <sched.h>

#include <QtGlobal>

#include "shell/SceneGraphSettings.h"
#include "support/ScopedEnvironment.h"

namespace sentora {
namespace {

using tolva::testing::ScopedEnvironment;

// Keeps the calling thread to the first `count` of its cores for one scope.
class KeptToCores {
public:
    explicit KeptToCores(int count) {
        if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
        cpu_set_t kept;
        CPU_ZERO(&kept);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &kept);
                ++taken;
            }
        }
        held_ = sched_setaffinity(0, sizeof kept, &kept) == 0;
    }
    ~KeptToCores() {
        if (held_) sched_setaffinity(0, sizeof before_, &before_);
    }
    KeptToCores(const KeptToCores&) = delete;
    KeptToCores& operator=(const KeptToCores&) = delete;

    bool held() const { return held_; }

private:
    cpu_set_t before_;
    bool held_ = false;
};

TEST(SceneGraphSettings, TheSoftwareRendererGetsOneThreadMoreThanTheUsableCores) {
    const KeptToCores oneCore(1);
    ASSERT_TRUE(oneCore.held());
    {
        const ScopedEnvironment unset{{"LP_NUM_THREADS", nullptr}};
        applySceneGraphSettings();
        EXPECT_EQ(qgetenv("LP_NUM_THREADS"), "2");
    }
    {
        // A choice already in the environment is the user's.
        const ScopedEnvironment chosen{{"LP_NUM_THREADS", "5"}};
        applySceneGraphSettings();
        EXPECT_EQ(qgetenv("LP_NUM_THREADS"), "5");
    }
}

}  // namespace
}  // namespace sentora
