#include <gtest/gtest.h>
#include <sched.h>

#include <QByteArray>
#include <QtGlobal>

#include "shell/SceneGraphSettings.h"

namespace sentora {
namespace {

// Runs `body` with LP_NUM_THREADS as `value` (unset when empty) and the calling thread kept to
// `cores` cores, then puts both back.
template <class Body>
void withRasterThreadsAndCores(const QByteArray& value, int cores, Body body) {
    const QByteArray saved = qgetenv("LP_NUM_THREADS");
    const bool wasSet = qEnvironmentVariableIsSet("LP_NUM_THREADS");
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t kept;
    CPU_ZERO(&kept);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof kept, &kept), 0);
    if (value.isEmpty()) {
        qunsetenv("LP_NUM_THREADS");
    } else {
        qputenv("LP_NUM_THREADS", value);
    }
    body();
    sched_setaffinity(0, sizeof before, &before);
    if (wasSet) {
        qputenv("LP_NUM_THREADS", saved);
    } else {
        qunsetenv("LP_NUM_THREADS");
    }
}

TEST(SceneGraphSettings, TheSoftwareRendererGetsOneThreadMoreThanTheUsableCores) {
    withRasterThreadsAndCores({}, 1, [] {
        applySceneGraphSettings();
        EXPECT_EQ(qgetenv("LP_NUM_THREADS"), "2");
    });
    // A choice already in the environment is the user's.
    withRasterThreadsAndCores("5", 1, [] {
        applySceneGraphSettings();
        EXPECT_EQ(qgetenv("LP_NUM_THREADS"), "5");
    });
}

}  // namespace
}  // namespace sentora
