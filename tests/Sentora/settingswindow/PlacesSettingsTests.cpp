/*
 * Checks two sections of the settings window: where this computer is, and the places with their
 * networks and protection levels. The section states do not write home or the places themselves.
 * They emit signals, which the two helper structs connect to the application model, and the stored
 * result comes back as the text and cards the section shows. Tests therefore act on the state and
 * then check both its output and the model's settings. Position and network are supplied by hand,
 * through a scripted source and a fake profile manager.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <vector>

#include "foundation/RawValue.h"
#include "places/OneShotLocator.h"
#include "rules/RuleStore.h"
#include "settingswindow/HomePlaceState.h"
#include "settingswindow/PlacesSectionState.h"
#include "shell/AppModel.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"

namespace sentora {
namespace {

using Level = tolva::SecurityLevel;

// ---- Where this computer is ----

struct ScriptedSource final : PositionSource {
    // Only counts the request. The answer comes when a test emits located or failed on the source,
    // so the test decides when and how often it arrives.
    void requestOne() override { ++requests; }
    int requests = 0;
};

// The section's state handing its choices to the model, as the window does.
struct HomePlace {
    HomePlace() {
        auto owned = std::make_unique<ScriptedSource>();
        // The pointer is taken before ownership moves into the locator. It stays usable because
        // the locator lives as long as the home state that owns it.
        source = owned.get();
        home = std::make_unique<HomePlaceState>(std::make_unique<OneShotLocator>(std::move(owned)));
        home->setRules(&model.rules());
        // setHome is overloaded, so the connection has to name the version with four arguments.
        // Without it a pick would be announced but never stored.
        QObject::connect(home.get(), &HomePlaceState::homeChosen, &model,
                         qOverload<double, double, const QString&, const QString&>(&AppModel::setHome));
    }
    QStringList chips() const {
        QStringList titles;
        for (const auto& chip : home->chips()) titles << chip.toMap().value("title").toString();
        return titles;
    }
    // Order matters: the model is made from the fixture, and both exist before the constructor
    // body uses them. The home state comes last and is destroyed first, while the model is still
    // there.
    ModelFixture fixture;
    AppModel& model = fixture.make();
    ScriptedSource* source = nullptr;
    std::unique_ptr<HomePlaceState> home;
};

TEST(HomePlace, SearchShowsTheFirstSixCitiesAndAChipBecomesHome) {
    HomePlace f;
    EXPECT_EQ(f.home->detail(), "Paris (48.86, 2.35)");
    f.home->setQuery("us");
    // The search looks at the country as well as the name: Brussels is found by its name, Atlanta
    // by "US". The matches come in alphabetical order and stop at six.
    EXPECT_EQ(f.chips(), (QStringList{"Atlanta, US", "Boston, US", "Brussels, BE", "Chicago, US", "Dallas, US",
                                      "Los Angeles, US"}));
    // One letter is too little to search for, and blanks count as nothing. Two letters, as above,
    // are enough.
    for (const char* nothing : {"u", "   ", ""}) {
        f.home->setQuery(nothing);
        EXPECT_TRUE(f.chips().isEmpty()) << '"' << nothing << '"';
    }

    QSignalSpy moved(f.home.get(), &HomePlaceState::homeChanged);
    f.home->setQuery("tok");
    f.home->pickCity(0);
    EXPECT_EQ(f.home->detail(), "Tokyo (35.68, 139.69)");
    EXPECT_EQ(f.home->query(), "");
    EXPECT_GE(moved.count(), 1);
    // Read from the stored settings, which shows that the pick went through the signal into the
    // model and did not just change the text.
    const auto home = f.model.rules().appSettings().home;
    EXPECT_EQ(home.country, "JP");
    EXPECT_EQ(home.asnOrg, std::nullopt);

    f.home->setQuery("buenos");
    f.home->pickCity(0);
    EXPECT_EQ(f.home->detail(), "Buenos Aires (-34.60, -58.38)") << "two decimals and the minus sign";
    // The pick before emptied the search, so index 0 no longer names a chip and home has to stay.
    f.home->pickCity(0);
    EXPECT_EQ(f.home->detail(), "Buenos Aires (-34.60, -58.38)") << "an emptied search has no chip to pick";
}

TEST(HomePlace, MyLocationBecomesHomeOnceAndAFailureShowsUntilAskedAgain) {
    HomePlace f;
    f.home->setQuery("ber");
    f.home->useMyLocation();
    Q_EMIT f.source->failed("Location access was refused.");
    EXPECT_EQ(f.home->error(), "Location access was refused.");
    EXPECT_EQ(f.home->detail(), "Paris (48.86, 2.35)") << "home stays";

    // Made after the failure, so the one change it counts is the old error being cleared by the
    // new request.
    QSignalSpy errors(f.home.get(), &HomePlaceState::errorChanged);
    f.home->useMyLocation();
    EXPECT_EQ(f.home->error(), "");
    EXPECT_EQ(errors.count(), 1);
    QSignalSpy chosen(f.home.get(), &HomePlaceState::homeChosen);
    Q_EMIT f.source->located({.lat = 52.52, .lon = 13.406});
    // One request takes one position. This second answer is ignored, or home would move to (1, 1).
    Q_EMIT f.source->located({.lat = 1, .lon = 1});
    EXPECT_EQ(chosen.count(), 1);
    // Two decimals are shown, rounded: 13.406 becomes 13.41.
    EXPECT_EQ(f.home->detail(), "My location (52.52, 13.41)");
    // A measured position brings no country with it, unlike a city picked from the search.
    EXPECT_EQ(f.model.rules().appSettings().home.country, std::nullopt);
    EXPECT_EQ(f.home->query(), "ber") << "the search stays";

    // Home is set on the model here, without the section, and the text has to follow all the same.
    f.model.setHome(10, 20, "", "");
    EXPECT_EQ(f.home->detail(), "Custom (10.00, 20.00)");
}

// ---- Places ----

// The section's state over a model, carrying out its signals as the window does.
struct Places {
    Places() {
        giveServices(state, model);
        QObject::connect(&state, &PlacesSectionState::addPlace, &model,
                         qOverload<const QString&>(&AppModel::addProfile));
        QObject::connect(&state, &PlacesSectionState::removePlace, &model,
                         qOverload<const QString&>(&AppModel::removeProfile));
        // The signal puts the place's name first and the model wants it last, so a lambda swaps
        // the two. The level below needs the same.
        QObject::connect(
            &state, &PlacesSectionState::placeNetworks, &model,
            [this](const QString& name, const QStringList& ssids) { model.setProfileNetworkNames(ssids, name); });
        QObject::connect(&state, &PlacesSectionState::placeLevel, &model,
                         [this](const QString& name, int level) { model.setProfileLevel(level, name); });
    }
    // Counts how often the model had the network looked at since the mark, a journal length noted
    // earlier. Entries from the setup stay out of the count.
    long looks(std::size_t mark) const {
        return std::ranges::count(fixture.journalSince(mark), std::string("profiles.networkDidChange"));
    }
    // An index without a card gives an empty map, so the value checks fail instead of crashing.
    // networks() throws for an index without a place.
    QVariantMap card(int index) const { return state.places().value(index).toMap(); }
    std::vector<std::string> networks(std::size_t index) const {
        return model.rules().appSettings().profiles.at(index).ssids;
    }
    ModelFixture fixture;
    AppModel& model = fixture.make();
    // Made when first asked for.
    FakeProfileManager& profiles() { return static_cast<FakeProfileManager&>(model.profiles()); }
    // Declared after the model so that it is destroyed before it.
    PlacesSectionState state;
};

TEST(PlacesSection, PlacesAreAddedByTrimmedNewNamesAndRemoved) {
    Places f;
    EXPECT_FALSE(f.state.hasPlaces());
    // A name of blanks only is empty once trimmed, so it cannot be added.
    EXPECT_FALSE(f.state.canAdd(" \t "));
    f.state.add(" Office ");
    // " Office " was stored trimmed, so this name is already taken.
    f.state.add("Office");
    ASSERT_EQ(f.state.places().size(), 1) << "a taken name adds nothing";
    EXPECT_TRUE(f.state.hasPlaces());
    EXPECT_EQ(f.card(0).value("name"), "Office");
    EXPECT_EQ(f.card(0).value("deleteQuestion"), "Delete the place \u201COffice\u201D?");
    f.state.remove("Office");
    EXPECT_FALSE(f.state.hasPlaces());
}

TEST(PlacesSection, TheNetworksDraftIsStoredWhenCommittedOnly) {
    Places f;
    f.model.addProfile(std::string_view("Home"));
    const auto mark = f.fixture.services.journal.size();
    // The text is split at commas, each piece is trimmed, and blank pieces are dropped, which
    // leaves two names of the four pieces.
    f.state.commitNetworks("Home", "Home Wi-Fi, , Office ,\t");
    EXPECT_EQ(f.networks(0), (std::vector<std::string>{"Home Wi-Fi", "Office"}));
    EXPECT_EQ(f.card(0).value("networks"), "Home Wi-Fi, Office");
    EXPECT_EQ(f.looks(mark), 1) << "the network is looked at again";

    // Only the spacing differs from what is stored. The text is compared as the list it stands
    // for, so nothing is written and the network is not looked at again.
    f.state.commitNetworks("Home", "Home Wi-Fi,Office");
    EXPECT_EQ(f.looks(mark), 1) << "an unchanged list is not stored again";
    // Quotes keep a comma inside a name. The card writes them back, so its text can be committed
    // again and still mean the same two networks.
    f.state.commitNetworks("Home", "\"Bob's, upstairs\", Home Wi-Fi");
    EXPECT_EQ(f.networks(0), (std::vector<std::string>{"Bob's, upstairs", "Home Wi-Fi"}));
    EXPECT_EQ(f.card(0).value("networks"), "\"Bob's, upstairs\", Home Wi-Fi");
    f.state.commitNetworks("Home", "");
    EXPECT_TRUE(f.networks(0).empty());
    // A name that no place has is ignored and does not create a place.
    f.state.commitNetworks("Gone", "x");
    EXPECT_EQ(f.model.rules().appSettings().profiles.size(), 1u);
}

TEST(PlacesSection, OnlyPlacesWithoutTheCurrentNetworkOfferToAddIt) {
    Places f;
    f.model.addProfile(std::string_view("Home"));
    f.model.addProfile(std::string_view("Cafe"));
    f.model.setProfileNetworks({"Caf\u00E9 Lumi\u00E8re"}, "Cafe");
    EXPECT_EQ(f.card(0).value("addTitle"), "");
    EXPECT_EQ(f.state.wifiDetail(), "") << "no Wi-Fi shown";
    EXPECT_FALSE(f.state.wifiShown());

    // Wi-Fi is there but no network is joined: the section says so, and with no name to add the
    // cards offer nothing.
    f.profiles().see(true, std::nullopt);
    EXPECT_EQ(f.card(0).value("addTitle"), "");
    EXPECT_EQ(f.state.wifiTitle(), "Current Wi-Fi");
    EXPECT_EQ(f.state.wifiDetail(), "Not connected");

    QSignalSpy redrawn(&f.state, &PlacesSectionState::placesChanged);
    // Differs from the stored name only in its capitals, so the Cafe card offers it as a network
    // it does not have.
    f.profiles().see(true, "caf\u00E9 lumi\u00E8re");
    EXPECT_GE(redrawn.count(), 1);
    EXPECT_EQ(f.card(1).value("addTitle"),
              "Add \u201C"
              "caf\u00E9 lumi\u00E8re\u201D")
        << "names compare exactly";
    f.profiles().see(true, "Caf\u00E9 Lumi\u00E8re");
    EXPECT_EQ(f.state.wifiDetail(), "Caf\u00E9 Lumi\u00E8re");
    EXPECT_EQ(f.card(0).value("addTitle"),
              "Add \u201C"
              "Caf\u00E9 Lumi\u00E8re\u201D");
    EXPECT_EQ(f.card(1).value("addTitle"), "");
    // Takes the network seen last, stores it for Home, and the offer on that card goes away.
    f.state.addCurrentNetwork("Home");
    EXPECT_EQ(f.networks(0), std::vector<std::string>{"Caf\u00E9 Lumi\u00E8re"});
    EXPECT_EQ(f.card(0).value("addTitle"), "");
}

TEST(PlacesSection, ALevelChangesTheModeOnlyForTheActivePlace) {
    Places f;
    f.model.addProfile(std::string_view("Home"));
    f.model.addProfile(std::string_view("Office"));
    f.model.rules().editFilterSettings([](tolva::FilterSettings& settings) { settings.activeProfile = "Home"; });
    const auto titles = f.state.levelTitles();
    ASSERT_EQ(titles.size(), 6);
    EXPECT_EQ(titles.front(), "Keep current");
    const auto levels = tolva::allCases<Level>();
    // Entry 0 is "Keep current", so a level's entry is its position in the list plus one; five
    // levels make the six titles. The symbol checked next confirms that the index points at the
    // intended level.
    const auto paranoid = 1 + static_cast<int>(std::ranges::find(levels, Level::paranoid) - levels.begin());
    ASSERT_EQ(f.state.levelSymbols().value(paranoid), "eye.slash");

    // Office is not the active place: its own level is stored, but the mode in force stays as it
    // was.
    f.state.chooseLevel("Office", paranoid);
    EXPECT_EQ(f.model.rules().appSettings().profiles[1].securityLevel, Level::paranoid);
    EXPECT_EQ(f.card(1).value("level"), paranoid);
    EXPECT_EQ(f.model.rules().filterSettings().securityLevel, Level::home);
    f.state.chooseLevel("Home", paranoid);
    EXPECT_EQ(f.model.rules().filterSettings().securityLevel, Level::paranoid);
    // Entry 0 clears the place's level. The mode it had set stays, since nothing else was chosen.
    f.state.chooseLevel("Home", 0);
    EXPECT_EQ(f.model.rules().appSettings().profiles[0].securityLevel, std::nullopt);
    EXPECT_EQ(f.model.rules().filterSettings().securityLevel, Level::paranoid) << "\"Keep current\" keeps the mode";
    // An index beyond the entries is ignored, and the card still shows "Keep current".
    f.state.chooseLevel("Home", 99);
    EXPECT_EQ(f.card(0).value("level"), 0);
}

// The cards are made again only when what they show changes: a draft being typed in one stays.
TEST(PlacesSection, TheSwitchesWriteTheirSettingsAndLeaveTheCardsAsTheyAre) {
    Places f;
    f.model.addProfile(std::string_view("Home"));
    // Made after the place was added, so the card built for it is not counted.
    QSignalSpy cards(&f.state, &PlacesSectionState::placesChanged);
    f.state.setAutoSwitch(false);
    f.state.setTrustCheck(false);
    f.state.setCoffeeShopArmor(false);
    const auto& settings = f.model.rules().appSettings();
    EXPECT_FALSE(settings.autoSwitchProfiles || settings.wifiSecurityCheckEnabled ||
                 settings.autoCoffeeShopOnInsecureWifi);
    EXPECT_FALSE(f.state.autoSwitch() || f.state.trustCheck() || f.state.coffeeShopArmor());
    // The network changes too, but with no Wi-Fi shown a card has no name to offer, so the cards
    // are not made again and a half-typed draft survives.
    f.profiles().see(false, "Cafe");
    EXPECT_EQ(cards.count(), 0) << "nothing a card shows changed";
    const auto mark = f.fixture.services.journal.size();
    f.state.lookAgain();
    // The whole journal since the mark is compared, so the call opens the location settings and
    // causes no other recorded step.
    EXPECT_EQ(f.fixture.journalSince(mark), Journal{"profiles.openLocationSettings"});
}

}  // namespace
}  // namespace sentora
