/*
 * Checks how an updater's state becomes text, colours and buttons. The first tests call
 * updateStatusLook as a plain function of its inputs, with a fixed time and locale. The later ones
 * connect the chip's and the offer's state objects to a fake updater, and check that its signals
 * reach them and that their actions arrive in its journal.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "kit/Theme.h"
#include "locale/Locale.h"
#include "scheduling/ManualScheduler.h"
#include "support/Fakes.h"
#include "updates/UpdateStatusLook.h"
#include "updates/UpdateStatusState.h"

namespace sentora {
namespace {

using State = UpdateStatus::State;
using Kind = tolva::AppVersion::Kind;

// Last-check times are given relative to this moment, so phrases such as "1 hour ago" don't depend
// on the real clock.
const tolva::Date now{1'766'000'000};
const tolva::Locale english("en_US");

tolva::AppRelease release(std::string notes = "") {
    return {.version = tolva::AppVersion{{2, 2, 0}},
            .url = tolva::URL::fixed("https://updates.invalid/Vigila.deb"),
            .notes = std::move(notes)};
}

// The running version is 2.1.0 and the offered release 2.2.0, so a sentence that named the wrong
// one would be noticed. The defaults describe a configured copy that has not checked yet, with
// motion allowed.
UpdateStatusLook lookOf(UpdateStatus status, std::optional<tolva::Date> lastCheck = {}, bool configured = true,
                        bool reduceMotion = false) {
    return updateStatusLook({.status = std::move(status),
                             .lastCheck = lastCheck,
                             .now = now,
                             .running = tolva::AppVersion{{2, 1, 0}},
                             .configured = configured,
                             .reduceMotion = reduceMotion},
                            english);
}

TEST(UpdateStatusLook, SaysWhereTheUpdaterStands) {
    // Kept in a variable because the table below stores its c_str(), which has to stay valid until
    // the loop is done. A failure's own text is shown unchanged.
    const std::string failure = "Vigila’s server couldn’t be reached. Check your internet connection.";
    const struct {
        UpdateStatus status;
        std::optional<tolva::Date> lastCheck;
        bool configured;
        const char* sentence;
    } cases[] = {
        {{State::idle}, std::nullopt, true, "Not checked yet"},
        {{State::idle}, now.addingSeconds(-3600), true, "Last checked 1 hour ago"},
        {{State::idle}, now.addingSeconds(-86400), true, "Last checked yesterday"},
        {{State::idle}, now.addingSeconds(-3600), false, "Updates aren’t set up in this version yet."},
        {{State::checking}, std::nullopt, true, "Checking…"},
        {{State::upToDate}, now, true, "You have the latest version (2.1.0)."},
        {UpdateStatus::available(release(), Kind::minor), now, true, "A new version is ready."},
        {UpdateStatus::downloading(0), now, true, "Downloading…"},
        {UpdateStatus::failed(failure), now, true, failure.c_str()},
    };
    for (const auto& c : cases) EXPECT_EQ(lookOf(c.status, c.lastCheck, c.configured).sentence, c.sentence);
}

TEST(UpdateStatusLook, EachStateHasItsBadgeAndOnlyAnOfferItsOutdatedMascot) {
    const struct {
        UpdateStatus status;
        const char* glyph;
        QColor tint;
        QColor glyphColor;
    } cases[] = {
        {{State::idle}, "arrow.down.app", theme::textPrimary, theme::textSecondary},
        {{State::checking}, "", theme::accent, theme::accentPale},
        {{State::upToDate}, "checkmark", theme::success, theme::success},
        {UpdateStatus::available(release(), Kind::fix), "sparkles", theme::accent, theme::accentPale},
        {UpdateStatus::downloading(0), "arrow.down.circle.fill", theme::accent, theme::accentPale},
        {UpdateStatus::failed("No."), "exclamationmark", theme::warning, theme::warning},
    };
    for (const auto& c : cases) {
        const auto look = lookOf(c.status);
        EXPECT_EQ(look.glyph, c.glyph) << look.state;
        EXPECT_EQ(look.badgeTint, c.tint) << look.state;
        EXPECT_EQ(look.glyphColor, c.glyphColor) << look.state;
        // The mascot and the progress bar are derived from the state instead of being listed in
        // the table: one belongs to an available release alone, the other to a running download
        // alone.
        EXPECT_EQ(look.mascot, c.status.state == State::available ? "MascotUpdatesOutdated" : "MascotUpdates");
        EXPECT_EQ(look.progressShown, c.status.state == State::downloading) << look.state;
    }
}

TEST(UpdateStatusLook, ACheckShimmersUnlessMotionIsReducedAndHoldsTheButton) {
    const auto checking = lookOf({State::checking});
    EXPECT_TRUE(checking.shimmer);
    EXPECT_EQ(checking.sentenceColor, theme::accentPale);
    EXPECT_FALSE(checking.buttonEnabled);
    EXPECT_EQ(checking.buttonTitle, "Checking…");
    // The last argument turns on reduced motion; everything else matches the look above, so the
    // shimmer can only be missing because of it.
    EXPECT_FALSE(lookOf({State::checking}, {}, true, true).shimmer);

    const auto idle = lookOf({State::idle});
    EXPECT_FALSE(idle.shimmer);
    EXPECT_EQ(idle.sentenceColor, theme::textSecondary);
    EXPECT_TRUE(idle.buttonEnabled);
    EXPECT_EQ(idle.buttonTitle, "Check for Updates");
    EXPECT_FALSE(lookOf({State::idle}, {}, false).buttonEnabled) << "a copy without a server has nothing to ask";
}

// Every input of the chip reaches it: the status, the last check and the motion setting.
TEST(UpdateStatusState, FollowsTheUpdaterAndTheMotionSetting) {
    // The declaration order matters: locals are destroyed in reverse, so the chip goes before the
    // updater, scheduler and journal that it uses directly or through the updater.
    Journal journal;
    FakeAppUpdater updater(journal);
    ManualScheduler scheduler(now);
    UpdateStatusState chip;
    chip.setScheduler(&scheduler);
    chip.setUpdater(&updater);
    QSignalSpy changes(&chip, &UpdateStatusState::lookChanged);
    EXPECT_EQ(chip.sentence(), "Not checked yet");

    // Setting the field tells nobody, so the test emits the signal itself. setStatus below needs
    // no such help.
    updater.last = now.addingSeconds(-7200);
    Q_EMIT updater.lastCheckChanged();
    EXPECT_EQ(chip.sentence(), "Last checked 2 hours ago");

    updater.setStatus({State::checking});
    EXPECT_TRUE(chip.shimmer());
    chip.setReduceMotion(true);
    EXPECT_FALSE(chip.shimmer());
    // One change each for the last check, the status and the motion setting.
    EXPECT_EQ(changes.count(), 3);

    chip.check();
    EXPECT_TRUE(journal.empty()) << "no second check while one runs";
    // Once the check is over, the button works again. The journal then holds one entry, which
    // shows that the earlier press was dropped and not saved for later.
    updater.setStatus({State::upToDate});
    chip.check();
    EXPECT_EQ(journal, Journal{"updates.check"});
}

// The kind is passed in, not worked out from the version: the same 2.2.0 gives three different
// headlines.
TEST(UpdatesState, TheHeadlineNamesTheVersionAndTheKindOfChange) {
    EXPECT_EQ(releaseHeadline(release(), Kind::major), "Vigila 2.2.0 is available — a major new version.");
    EXPECT_EQ(releaseHeadline(release(), Kind::minor), "Vigila 2.2.0 is available — new features.");
    EXPECT_EQ(releaseHeadline(release(), Kind::fix), "Vigila 2.2.0 is available — fixes and improvements.");
}

TEST(UpdatesState, OffersOnlyAnAvailableReleaseAndCarriesTheChoiceOfChecks) {
    Journal journal;
    FakeAppUpdater updater(journal);
    UpdatesState offer;
    offer.setUpdater(&updater);
    EXPECT_FALSE(offer.releaseShown());
    offer.download();
    EXPECT_TRUE(journal.empty()) << "nothing to download without an offer";

    // The spy starts after the updater is attached, so it counts just the offer appearing and then
    // being withdrawn when its download begins.
    QSignalSpy changes(&offer, &UpdatesState::offerChanged);
    updater.setStatus(UpdateStatus::available(release("Calmer prompts."), Kind::major));
    EXPECT_TRUE(offer.releaseShown());
    EXPECT_EQ(offer.headline(), "Vigila 2.2.0 is available — a major new version.");
    EXPECT_EQ(offer.notes(), "Calmer prompts.");
    offer.download();
    EXPECT_EQ(journal, Journal{"updates.download 2.2.0"});
    EXPECT_FALSE(offer.releaseShown()) << "the offer steps aside while it downloads";
    EXPECT_EQ(changes.count(), 2);

    EXPECT_TRUE(offer.automatic());
    // The choice ends up in the updater's mode, where false means manual; the journal isn't
    // involved.
    offer.setAutomatic(false);
    EXPECT_FALSE(offer.automatic());
    EXPECT_EQ(updater.mode(), tolva::UpdateCheck::Mode::manual);
}

}  // namespace
}  // namespace sentora
