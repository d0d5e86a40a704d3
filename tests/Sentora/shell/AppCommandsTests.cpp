#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QSignalSpy>
#include <nlohmann/json.hpp>

#include "shell/AppCommands.h"
#include "shell/VersionText.h"
#include "shell/WindowRouter.h"
#include "support/ModelFixture.h"

namespace sentora {
namespace {

TEST(VersionText, WritesZeroForWhatIsMissingOrNotText) {
    struct Case {
        const char* info;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"CFBundleShortVersionString": "1.4", "CFBundleVersion": "212"})", "1.4 (212)"},
        {R"({"CFBundleShortVersionString": "1.4"})", "1.4 (0)"},
        {R"({"CFBundleVersion": 212})", "0 (0)"},
        {R"({})", "0 (0)"},
        {R"([])", "0 (0)"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(versionText(tolva::JSON::Value::parse(test.info)), test.expected) << test.info;
    }
}

TEST(AppCommands, CheckForUpdatesIsDisabledWhileACheckRuns) {
    ModelFixture fixture;
    auto& model = fixture.make();
    QQmlEngine engine;
    WindowRouter windows(engine);
    AppCommands commands(model, windows);
    QSignalSpy spy(&commands, SIGNAL(checkForUpdatesEnabledChanged()));
    EXPECT_TRUE(commands.checkForUpdatesEnabled());
    fixture.services.updater->setChecking(true);
    EXPECT_FALSE(commands.checkForUpdatesEnabled());
    commands.checkForUpdates();  // opens the about window, starts no second check
    EXPECT_TRUE(fixture.services.journal.empty());
    fixture.services.updater->setChecking(false);
    commands.checkForUpdates();
    EXPECT_EQ(fixture.services.journal, Journal{"updates.check"});
    EXPECT_EQ(spy.count(), 2);
}

}  // namespace
}  // namespace sentora
