/*
 * Checks the language section of the settings against a real settings file in a temporary folder,
 * and the environment changes that a chosen language leads to. A section reads the stored language
 * when it is made, writes a choice at once and restarts through a function it is given, which here
 * just counts calls and reports a preset result. Tests make a second section on the same file to
 * see what outlasts the first.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>

#include "assistant/AppLanguageSetting.h"
#include "assistant/LanguageSectionState.h"
#include "support/TemporaryFolder.h"
#include "typography/AppLanguage.h"

namespace sentora {
namespace {

class LanguageSectionTest : public ::testing::Test {
protected:
    tolva::testing::TemporaryFolder folder;
    QString file = QString::fromStdString((folder / "Sentora.conf").string());
    int relaunches = 0;
    bool relaunchStarts = true;

    // QSettings objects on one file within a process see each other's changes, so a test can check
    // what a section wrote while that section still holds its own object.
    std::unique_ptr<QSettings> settings() const { return std::make_unique<QSettings>(file, QSettings::IniFormat); }
    std::unique_ptr<LanguageSectionState> section() {
        // The flag is read at each call, so a test can let one restart fail and the next succeed
        // on the same section.
        return std::make_unique<LanguageSectionState>(settings(), [this] {
            ++relaunches;
            return relaunchStarts;
        });
    }
    void store(const QVariant& value) { settings()->setValue(AppLanguageSetting::key, value); }
    QVariant stored() const { return settings()->value(AppLanguageSetting::key); }
    static int entryOf(std::string_view code) {
        const auto& all = tolva::AppLanguage::all();
        const auto found = std::ranges::find(all, code, &tolva::AppLanguage::code);
        // Entry 0 is "Same as system", so languages start at 1. A code that is not found gives one
        // past the last entry, which matches no title.
        return static_cast<int>(found - all.begin()) + 1;
    }
};

TEST_F(LanguageSectionTest, ShowsTheStoredLanguageOnlyWhenItIsSupportedAndFirst) {
    struct Case {
        const char* name;
        QVariant value;
        int entry;
    };
    const Case cases[] = {
        {"nothing stored", QVariant(), 0},
        {"German", QStringList{"de"}, entryOf("de")},
        {"unsupported", QStringList{"ja"}, 0},
        {"a supported one second", QStringList{"en-GB", "de"}, 0},
        {"a number", 7, 0},
    };
    for (const auto& c : cases) {
        // An invalid QVariant means that the key is absent, so it must not be written.
        if (c.value.isValid()) store(c.value);
        auto state = section();
        EXPECT_EQ(state->current(), c.entry) << c.name;
        EXPECT_FALSE(state->changed()) << c.name;
        // Opening writes nothing.
        EXPECT_EQ(stored(), c.value) << c.name;
        settings()->remove(AppLanguageSetting::key);
    }
    store(QStringList{"de"});
    EXPECT_EQ(section()->currentTitle(), "Deutsch");
    EXPECT_EQ(section()->titles().size(), 17);
    EXPECT_EQ(section()->titles().front(), "Same as system");
}

TEST_F(LanguageSectionTest, AChoiceIsStoredAtOnceAndTheNoticeStays) {
    auto state = section();
    QSignalSpy changed(state.get(), &LanguageSectionState::changedChanged);
    state->choose(entryOf("pt-BR"));
    EXPECT_EQ(stored(), QStringList{"pt-BR"});
    EXPECT_TRUE(state->changed());
    EXPECT_EQ(state->current(), entryOf("pt-BR"));
    state->choose(0);
    EXPECT_FALSE(stored().isValid());
    EXPECT_TRUE(state->changed());
    // The second choice leaves the notice as it is, so the signal comes once for two choices, even
    // though the second returns to the system's language.
    EXPECT_EQ(changed.count(), 1);
    // A new section starts without the notice; the choice stays.
    state->choose(entryOf("uk"));
    EXPECT_FALSE(section()->changed());
    EXPECT_EQ(section()->current(), entryOf("uk"));
}

TEST_F(LanguageSectionTest, RestartsOnlyIntoANewInstanceThatStarted) {
    auto state = section();
    QSignalSpy relaunched(state.get(), &LanguageSectionState::relaunched);
    relaunchStarts = false;
    state->restart();
    EXPECT_EQ(relaunches, 1);
    // The signal waits for a successful start; a failed one leaves a message instead and the
    // section can try again.
    EXPECT_EQ(relaunched.count(), 0);
    EXPECT_FALSE(state->restartFailure().isEmpty());
    relaunchStarts = true;
    state->restart();
    EXPECT_EQ(relaunched.count(), 1);
}

TEST_F(LanguageSectionTest, AStillPictureShowsTheSystemsLanguageAndStoresNothing) {
    store(QStringList{"fr"});
    auto state = section();
    state->setStill(true);
    EXPECT_EQ(state->current(), 0);
    // In a still picture a choice raises the notice in memory but does not reach the file, and
    // restart() does not call the launcher.
    state->choose(entryOf("de"));
    EXPECT_TRUE(state->changed());
    state->restart();
    EXPECT_EQ(stored(), QStringList{"fr"});
    EXPECT_EQ(relaunches, 0);
}

TEST(AppLanguageSetting, PutsTheLanguageIntoTheEnvironmentAndKeepsTheOtherFormats) {
    using Changes = std::vector<AppLanguageSetting::Change>;
    // The hyphen of the code becomes the underscore that locale names use. With no earlier value
    // to keep, LANG and LC_ALL are not touched.
    EXPECT_EQ(AppLanguageSetting::environment("pt-BR", std::nullopt),
              (Changes{{"LANGUAGE", "pt_BR"}, {"LC_MESSAGES", "pt_BR.UTF-8"}}));
    // LC_ALL outranks LC_MESSAGES, so it has to be unset (nullopt) for the language to count. Its
    // old value moves to LANG, the weakest of them, where it still governs dates and numbers.
    EXPECT_EQ(
        AppLanguageSetting::environment("de", "en_GB.UTF-8"),
        (Changes{{"LANGUAGE", "de"}, {"LC_MESSAGES", "de.UTF-8"}, {"LANG", "en_GB.UTF-8"}, {"LC_ALL", std::nullopt}}));
    // An empty value counts as none: there is nothing to move to LANG.
    EXPECT_EQ(AppLanguageSetting::environment("zh-Hans", ""),
              (Changes{{"LANGUAGE", "zh_Hans"}, {"LC_MESSAGES", "zh_Hans.UTF-8"}}));
}

}  // namespace
}  // namespace sentora
