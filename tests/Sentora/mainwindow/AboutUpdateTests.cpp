/*
 * Checks what the update section says and shows, first as plain functions from a status to a look,
 * then through the live section wired to a model. The last test sets the updater's status, reads
 * the section's properties back, and uses the journal of service calls to see what a download
 * asked for. One further test checks which data credit goes with a city database type.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "mainwindow/AboutUpdate.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"

namespace sentora {
namespace {

using Kind = tolva::AppVersion::Kind;
using State = UpdateStatus::State;

// The version is fixed at 2.1.0, which the expected headlines and the journal entry spell out;
// only the notes vary. The .invalid domain is reserved and does not resolve.
tolva::AppRelease release(std::string notes) {
    return {.version = tolva::AppVersion{{2, 1, 0}},
            .url = tolva::URL::fixed("https://updates.invalid/Sentora.dmg"),
            .notes = std::move(notes)};
}

// The credits name the maker of the database this copy reads: the one set up here is MaxMind's
// GeoLite2, whose licence asks for its own line; naming DB-IP for it would be wrong.
TEST(AboutCredits, NameTheMakerOfTheLoadedCityDatabase) {
    const GeoCredit maxMind{"IP Geolocation by MaxMind", "https://www.maxmind.com",
                            "This product includes GeoLite2 data created by MaxMind, licensed under CC BY-SA 4.0."};
    const GeoCredit dbIP{"IP Geolocation by DB-IP", "https://db-ip.com",
                         "DB-IP “IP to City Lite” is licensed under CC BY 4.0."};
    struct Case {
        std::optional<std::string> type;
        std::optional<GeoCredit> expected;
    };
    const Case cases[] = {
        {"GeoLite2-City", maxMind},
        {"DBIP-City-Lite", dbIP},
        {"Test-City", std::nullopt},   // a maker whose licence is not known here
        {std::nullopt, std::nullopt},  // no city database at all
    };
    // A type may be absent, so the failure message falls back to "none".
    for (const auto& c : cases) EXPECT_EQ(geoCredit(c.type), c.expected) << c.type.value_or("none");

    ModelFixture fixture;
    AboutCredits credits;
    // Passes on the type the model reports; with no database there is no credit to show.
    credits.setCityDatabase(fixture.make().cityDatabaseType());
    EXPECT_FALSE(credits.geoShown()) << "the fake services load no city database";
}

TEST(AboutUpdate, HeadlineNamesTheVersionAndTheKindOfChange) {
    // The kind is handed in rather than worked out from the version, so one release can serve for
    // the three wordings.
    EXPECT_EQ(releaseHeadline(release(""), Kind::major), "Vigila 2.1.0 is available — a major new version.");
    EXPECT_EQ(releaseHeadline(release(""), Kind::minor), "Vigila 2.1.0 is available — new features.");
    EXPECT_EQ(releaseHeadline(release(""), Kind::fix), "Vigila 2.1.0 is available — fixes and improvements.");
}

TEST(AboutUpdate, OnlyAnOfferedReleaseHidesTheStatusButton) {
    const auto offer = aboutUpdateLook(UpdateStatus::available(release("Calmer prompts."), Kind::minor), {});
    EXPECT_TRUE(offer.releaseShown);
    EXPECT_FALSE(offer.showsStatusButton);
    EXPECT_EQ(offer.headline, "Vigila 2.1.0 is available — new features.");
    EXPECT_EQ(offer.notes, "Calmer prompts.");
    EXPECT_EQ(aboutUpdateLook(UpdateStatus::available(release(""), Kind::fix), {}).notes, "")
        << "empty notes give no line";

    // The states without an offer, with the line expected for each. A failure carries its own
    // text, which must come through unchanged.
    const std::pair<UpdateStatus, const char*> others[] = {
        {{State::idle}, "Not checked yet"},
        {{State::checking}, "Checking…"},
        {{State::upToDate}, "You have the latest version."},
        {{State::downloading}, "Downloading…"},
        {UpdateStatus::failed("The download failed. Check your internet connection and try again."),
         "The download failed. Check your internet connection and try again."},
    };
    for (const auto& [status, line] : others) {
        const auto look = aboutUpdateLook(status, {});
        EXPECT_FALSE(look.releaseShown) << line;
        EXPECT_TRUE(look.showsStatusButton) << line;
        EXPECT_EQ(look.statusLine, line);
        // Checking is the one state that changes the button's title; the other four keep "Check
        // for Updates".
        EXPECT_EQ(look.checking, status.state == State::checking) << line;
        EXPECT_EQ(look.buttonTitle, look.checking ? "Checking…" : "Check for Updates") << line;
    }
}

TEST(AboutUpdate, FollowsTheStatusAndDownloadingHidesTheOffer) {
    ModelFixture fixture;
    auto& model = fixture.make();
    AboutUpdate section;
    giveServices(section, model);
    // Attached after the services are given, so the signals of the first wiring are not counted.
    QSignalSpy changes(&section, &AboutUpdate::lookChanged);

    fixture.services.updater->setStatus(UpdateStatus::available(release(""), Kind::major));
    EXPECT_TRUE(section.releaseShown());
    // One new status gives one signal, however many properties it moves.
    EXPECT_EQ(changes.count(), 1);

    // Entries written before this point are left out of the comparisons below.
    const auto mark = fixture.services.journal.size();
    section.download();
    EXPECT_EQ(fixture.journalSince(mark), Journal{"updates.download 2.1.0"});
    // No event loop runs in between, so the change must happen within download() itself.
    EXPECT_FALSE(section.releaseShown()) << "the section switches to the download as it starts";
    EXPECT_EQ(section.statusLine(), "Downloading…");

    section.download();
    // The count is still the one entry from the first call: the status is now downloading, so the
    // second call finds no offer and asks the updater for nothing.
    EXPECT_EQ(fixture.journalSince(mark).size(), 1u) << "nothing to download without an offer";
}

}  // namespace
}  // namespace sentora
