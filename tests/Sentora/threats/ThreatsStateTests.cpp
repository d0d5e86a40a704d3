/*
 * Drives the threats page and the investigation sheet against a model built on fakes, reading the
 * same properties the interface would show. A test changes the fake intelligence service, the
 * stored connections or the scheduler's clock, and then asks the state object again; nothing has
 * to be refreshed by hand. The page tests cover limits, grouping and key entry, while the sheet
 * tests follow a decision from the stored rule to the closing of the sheet.
 */
#include <gtest/gtest.h>

#include "connections/StoreFixture.h"
#include "navigation/Navigation.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"
#include "support/TestDatabase.h"
#include "threats/InvestigationSheetState.h"
#include "threats/ThreatsPageState.h"

namespace sentora {
namespace {

// The database has to be in the services before make() builds the model. Passing false leaves it
// out, which is how a test gets rule writes that fail.
struct PageFixture {
    explicit PageFixture(bool database = true) {
        if (database) fixture.services.database = tolva::testing::inMemoryDatabase();
        fixture.make();
    }
    AppModel& model() { return *fixture.model; }
    // Asks the model for its service before dereferencing the fake in the services; keep that
    // order, and reach the fake through this method.
    FakeIntelService& intel() {
        (void)model().intel();
        return *fixture.services.intel;
    }
    // All events go in as one batch, through the model's own connection store.
    void ingest(std::initializer_list<EventSpec> specs) {
        std::vector<tolva::FlowEvent> batch;
        for (const auto& spec : specs) batch.push_back(flowEvent(spec));
        model().connections().ingest(batch);
    }
    // Findings differ only in name and time. App, address and score are the same for all, so
    // grouping can depend on nothing else.
    Finding finding(const std::string& remote, double lastSeen) {
        Finding made;
        made.host.key = {"system:curl", remote};
        made.host.host = remote;
        made.host.ip = "203.0.113.1";
        made.host.lastSeen = tolva::Date{lastSeen};
        made.report = {.score = 70, .level = tolva::RiskReport::Level::high};
        return made;
    }

    ModelFixture fixture;
};

// There are 42 findings, 41 from half a minute ago and one 40 days old. The limit of 40 applies to
// the cards of all groups together, not to each group.
TEST(ThreatsPage, AtMostFortyCardsGroupedNewestFirst) {
    PageFixture page;
    // Taken from the fake scheduler, so the age groups do not shift with the real clock.
    const double now = page.fixture.scheduler.now().secondsSince1970;
    for (int i = 0; i < 41; ++i)
        page.intel().flagged.push_back(page.finding("f" + std::to_string(i) + ".example", now - 30));
    page.intel().flagged.push_back(page.finding("older.example", now - 40 * 86'400));
    ThreatsPageState state;
    giveServices(state, page.model());
    const auto groups = state.findingGroups();
    int cards = 0;
    // Each group states its own number of cards, and the sum is what the page shows.
    for (const auto& group : groups) cards += group.toMap().value("count").toInt();
    EXPECT_EQ(cards, 40);
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_EQ(groups.first().toMap().value("title").toString(), "Just now");

    // The old finding is listed first on purpose: the order of the groups must come from the
    // times, not from the input.
    page.intel().flagged = {page.finding("old.example", now - 40 * 86'400), page.finding("new.example", now - 30)};
    const auto two = state.findingGroups();
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(two[0].toMap().value("title").toString(), "Just now");
    EXPECT_EQ(two[1].toMap().value("title").toString(), "Older");

    page.intel().flagged.clear();
    EXPECT_FALSE(state.hasFindings());
}

// The subtitle has to keep two kinds of "nothing to show" apart: checking is off, or checking is
// on and found no flaw. Only the second may say that the apps are fine.
TEST(ThreatsPage, TheAppsCardFollowsTheFlawsAndTheSwitch) {
    PageFixture page;
    ThreatsPageState state;
    giveServices(state, page.model());
    EXPECT_EQ(state.appsCard().value("subtitle").toString(),
              "Turn on threat data below to check your apps for known security flaws.");
    page.intel().setThreatDataEnabled(true);
    EXPECT_EQ(state.appsCard().value("subtitle").toString(),
              "None of the apps Vigila has seen has a known security flaw in its current version.");
    // Enough records to pass the limit of the list. The sentence counts all 20, while only 15 are
    // listed below it.
    std::vector<tolva::CVERecord> twenty(20, tolva::CVERecord{.id = "CVE-2024-1", .score = 7.0});
    page.intel().vulnerable = {AppVulns{.appKey = "system:vlc",
                                        .app = {.signingID = "vlc", .path = "/usr/bin/vlc"},
                                        .version = "3.0.18",
                                        .cves = twenty}};
    EXPECT_EQ(state.appsCard().value("title").toString(), "Apps that need an update");
    const auto rows = state.vulnerableApps();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toMap().value("flaws").toList().size(), 15);  // 20 counted, 15 listed
    EXPECT_EQ(rows[0].toMap().value("counts").toString(), "20 known security flaws. Update when you can.");
    EXPECT_EQ(rows[0].toMap().value("flaws").toList()[0].toMap().value("url").toString(),
              "https://nvd.nist.gov/vuln/detail/CVE-2024-1");
}

// Twelve destinations in one country outside Europe. The rows stop at eight, but the subtitle
// still gives the full number.
TEST(ThreatsPage, EightOfTheTrackingDestinationsOutsideEurope) {
    // The table must be filled before the store is built from it, and its addresses must match
    // those of the events below, or the hosts would have no country.
    tolva::FakeGeoResolver::Table places;
    for (int i = 0; i < 12; ++i) places["203.0.113." + std::to_string(i)] = {.country = "CN"};
    StoreFixture store(places);
    std::vector<tolva::FlowEvent> batch;
    for (int i = 0; i < 12; ++i) {
        batch.push_back(
            flowEvent({.host = "metrics" + std::to_string(i) + ".example", .ip = "203.0.113." + std::to_string(i)}));
    }
    store.store.ingest(batch);
    PageFixture page;
    ThreatsPageState state;
    // The services are set one at a time because the connections come from the separate store with
    // the location table, not from the page's model.
    state.setIntel(&page.model().intel());
    state.setRules(&page.model().rules());
    state.setScheduler(&page.fixture.scheduler);
    state.setConnections(&store.store);
    EXPECT_EQ(state.europeRows().size(), 8);
    EXPECT_TRUE(state.europeCard().value("subtitle").toString().startsWith("12 tracking destinations"));
    EXPECT_EQ(state.europeRows()[0].toMap().value("countryName").toString(), "China");
}

// The key reaches the service with its spaces intact. Saving empties the field, which disables the
// button again, and the title turns to "Replace" because a key is now stored.
TEST(ThreatsPage, TheKeyIsSavedAsTypedAndTheFieldEmptied) {
    PageFixture page;
    ThreatsPageState state;
    giveServices(state, page.model());
    EXPECT_EQ(state.keyButtonTitle(), "Save");
    EXPECT_FALSE(state.keyButtonEnabled());
    state.setKeyText(" AIza typed ");
    EXPECT_TRUE(state.keyButtonEnabled());
    state.saveKey();
    EXPECT_EQ(page.intel().key, " AIza typed ");
    EXPECT_TRUE(state.keyText().isEmpty());
    EXPECT_EQ(state.keyButtonTitle(), "Replace");
    EXPECT_FALSE(state.keyButtonEnabled());

    // A refusal from the service is shown word for word.
    page.intel().keyRefusal = "No Secret Service is running";
    state.setKeyText("another");
    state.saveKey();
    EXPECT_EQ(state.keyError(), "No Secret Service is running");
}

// ---- The investigation sheet ----

struct SheetFixture : PageFixture {
    // The order matters: the connection must be in the store and the sheet must have its services
    // before navigation asks for that app and host, or the sheet would have nothing to open.
    explicit SheetFixture(bool database = true) : PageFixture(database) {
        ingest({{.app = "curl", .host = "evil.example.com", .ip = "203.0.113.7"}});
        giveServices(sheet, model());
        model().navigation().investigate(std::string("system:curl"), std::string("evil.example.com"));
    }
    InvestigationSheetState sheet;
};

TEST(InvestigationSheet, ADecisionStoresOneRuleAndTheSheetClosesAfterItsPause) {
    SheetFixture fixture;
    ASSERT_TRUE(fixture.sheet.isOpen());
    // Compared with the count beforehand, so the test does not depend on which rules a new model
    // starts with.
    const auto before = fixture.model().rules().rules().size();
    fixture.sheet.decide("blockEverywhere");
    EXPECT_TRUE(fixture.sheet.decided());
    EXPECT_EQ(fixture.sheet.doneText(), "Blocked for every app, from the next connection");
    EXPECT_FALSE(fixture.sheet.doneAllowed());
    ASSERT_EQ(fixture.model().rules().rules().size(), before + 1);
    const auto& rules = fixture.model().rules().rules();
    // The sheet was opened for "evil.example.com", yet the rule covers all of example.com and
    // names no app. It is searched for because its position in the list is no part of the promise.
    EXPECT_TRUE(std::ranges::any_of(rules, [](const tolva::Rule& rule) {
        return rule.remote == tolva::RemoteMatcher::domain("example.com") && !rule.app &&
               rule.action == tolva::Action::deny;
    }));
    fixture.fixture.scheduler.advance(1.3);
    EXPECT_TRUE(fixture.model().navigation().investigating());
    fixture.fixture.scheduler.advance(0.1);
    EXPECT_FALSE(fixture.model().navigation().investigating());
    EXPECT_FALSE(fixture.sheet.isOpen());
}

// A rule that cannot be stored is no decision: the sheet says so and stays.
TEST(InvestigationSheet, AFailedRuleWriteShowsItsFailureAndKeepsTheSheet) {
    // Has no database, so storing the rule fails.
    SheetFixture fixture(false);
    fixture.sheet.decide("trust");
    EXPECT_FALSE(fixture.sheet.decided());
    EXPECT_EQ(fixture.sheet.decisionError(), "Couldn't save the rule: nothing was trusted.");
    // Well past the pause after which a successful decision closes the sheet.
    fixture.fixture.scheduler.advance(5);
    EXPECT_TRUE(fixture.sheet.isOpen());
}

// Three limits act independently. The advice switches to blocking at 40, the palette changes at 30
// and again at 60, and the symbol and bar change only at 60.
TEST(InvestigationSheet, TheAdviceTurnsAtFortyAndTheRiskCardAtThirtyAndSixty) {
    SheetFixture fixture;
    // Each limit is tested from both sides: 29 and 30, 39 and 40, 59 and 60. At 40 only the advice
    // differs from the row before.
    const struct {
        int score;
        const char* palette;
        const char* symbol;
        const char* bar;
        bool blockFirst;
    } cases[] = {
        {29, "emerald", "checkmark.shield", "#7C3AED", false},
        {30, "orchid", "checkmark.shield", "#7C3AED", false},
        {39, "orchid", "checkmark.shield", "#7C3AED", false},
        {40, "orchid", "checkmark.shield", "#7C3AED", true},
        {59, "orchid", "checkmark.shield", "#7C3AED", true},
        {60, "amber", "exclamationmark.triangle", "#FBBF24", true},
    };
    for (const auto& c : cases) {
        // The sheet stays open while the score changes, so every property must be worked out from
        // the current score when it is read.
        fixture.intel().score = c.score;
        EXPECT_EQ(fixture.sheet.riskPalette(), c.palette) << c.score;
        EXPECT_EQ(fixture.sheet.riskSymbol(), c.symbol) << c.score;
        EXPECT_EQ(fixture.sheet.barTint(), c.bar) << c.score;
        EXPECT_EQ(fixture.sheet.blockIsPrimary(), c.blockFirst) << c.score;
        EXPECT_EQ(fixture.sheet.decisionSubtitle(), c.blockFirst ? "Blocking it for every app is the safe choice."
                                                                 : "If you recognise it, you can trust it.")
            << c.score;
    }
    const auto observations = fixture.sheet.observations();
    EXPECT_EQ(observations[3].toMap().value("value").toString(), "Not recognised");
    EXPECT_EQ(observations[4].toMap().value("value").toString(), "Allowed by default");
}

// "Apps" names each app of the same address or the same row title once; a lookup row, titled by
// its resolver, is related only by its address.
TEST(InvestigationSheet, TheAppsSeenAreThoseOfTheSameAddressOrTitleEachOnce) {
    SheetFixture fixture;
    // The repeated curl on port 8443 must not list it twice. Firefox shares only the title and
    // wget only the address, and both count. Dig has port 53, so its row is titled by the resolver
    // and its address differs; ssh matches in neither way.
    fixture.ingest({{.app = "curl", .host = "evil.example.com", .ip = "203.0.113.7", .port = 8443},
                    {.app = "firefox", .host = "evil.example.com", .ip = "198.51.100.9"},
                    {.app = "wget", .host = "other.example", .ip = "203.0.113.7"},
                    {.app = "dig", .host = "evil.example.com", .ip = "192.0.2.53", .port = 53},
                    {.app = "ssh", .host = "unrelated.example", .ip = "192.0.2.1"}});
    EXPECT_EQ(fixture.sheet.observations()[2].toMap().value("value").toString(), "curl, firefox, wget");
}

// The summary is offered only when the engine is ready, and shows its reply unchanged.
TEST(InvestigationSheet, TheSummaryIsTheEnginesAnswerOrNothing) {
    SheetFixture fixture;
    auto& engine = *fixture.fixture.services.ai;
    EXPECT_FALSE(fixture.sheet.summaryShown());
    engine.setReady(true);
    EXPECT_TRUE(fixture.sheet.summaryShown());
    // Replies are laid out in advance, so the summary can be read straight after the call.
    engine.replies = {std::string("It looks like a tracker. Nothing says more. Check its owner.")};
    fixture.sheet.summarise();
    EXPECT_EQ(fixture.sheet.summary(), "It looks like a tracker. Nothing says more. Check its owner.");
    EXPECT_EQ(fixture.sheet.summaryButton(), "Summarise again");
    ASSERT_FALSE(engine.prompts.empty());
    // The question must identify the destination by name, address and app, and must carry the
    // score even when it is zero.
    EXPECT_NE(engine.prompts.back().find("SUBJECT: evil.example.com (203.0.113.7), app curl"), std::string::npos);
    EXPECT_NE(engine.prompts.back().find("Risk score 0/100"), std::string::npos);

    // An engine that gives no answer. Keeping the earlier text would present it as the result of
    // this request, so the button returns to its first wording as well.
    engine.replies = {std::nullopt};
    fixture.sheet.summarise();
    EXPECT_TRUE(fixture.sheet.summary().isEmpty());  // no answer clears the old one
    EXPECT_EQ(fixture.sheet.summaryButton(), "Summarise the evidence");
}

}  // namespace
}  // namespace sentora
