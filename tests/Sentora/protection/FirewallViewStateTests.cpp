/*
 * Exercises the firewall page's state against a real model and an in-memory database. Actions on
 * the page go through the rule store, which saves the settings and sends them to the filter; the
 * tests read all three ends: the store, the database and the journal of sends. Further tests cover
 * the pasted blocklist, the texts derived from the records, and the signals that tell the page to
 * redraw. Most tests take a mark in the journal before acting, so that entries from the set-up do
 * not count.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/TolvaDatabase.h"
#include "firewall/Firewall.h"
#include "navigation/Navigation.h"
#include "protection/FirewallViewState.h"
#include "rules/RuleStore.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"
#include "support/TestDatabase.h"
#include "support/TestPaths.h"

namespace sentora {
namespace {

// The page over a model whose rule store has a database, so every commit is stored and sent.
struct Page {
    // Owns the services and the model that the page state uses. `state` is declared last and
    // therefore destroyed before them.
    ModelFixture fixture;
    AppModel* model = nullptr;
    FirewallViewState state;

    Page() {
        // The database must be in place before `make` builds the model from these services.
        fixture.services.database = tolva::testing::inMemoryDatabase();
        model = &fixture.make();
        giveServices(state, *model);
    }
    RuleStore& rules() { return model->rules(); }
    // Reads the database and not the rule store, so a change that stayed in memory would be
    // noticed.
    tolva::FilterSettings stored() const { return *fixture.services.database->filterSettings(); }
    AppSettings storedApp() const {
        // None stored reads as the defaults.
        return fixture.services.database->value<AppSettings>(AppSettings::storageKey)->value_or(AppSettings{});
    }
    std::vector<std::string> blocklist() { return rules().filterSettings().ipBlocklist; }
    // Goes to the rule store directly, past the page's editor, so the list is kept exactly as
    // given, with its order and duplicates. This commits and sends too, so take a journal mark
    // after it and not before.
    void setBlocklist(std::vector<std::string> list) {
        auto settings = rules().filterSettings();
        settings.ipBlocklist = std::move(list);
        rules().setFilterSettings(settings);
    }
    // Counts only settings sent to the filter after `mark`; other journal entries, such as those
    // of the threat service, are passed over.
    std::size_t sends(std::size_t mark) const {
        const auto journal = fixture.journalSince(mark);
        return static_cast<std::size_t>(std::ranges::count(journal, std::string("link.settings")));
    }
};

// Each control changes its field, stores the record and sends it to the filter once.
TEST(FirewallViewState, EveryControlCommitsItsField) {
    struct Case {
        const char* control;
        std::function<void(FirewallViewState&)> act;
        // One predicate serves for both the saved records and those in memory, so the two cannot
        // be checked against different expectations.
        std::function<bool(const tolva::FilterSettings&, const AppSettings&)> stored;
    };
    // The inspection switches are addressed by position: 0 is the TLS handshake, 1 plain-text
    // secrets, 2 DNS tunnelling. Each predicate also looks at a neighbouring switch that must
    // still be on, which would expose a mixed-up index.
    const std::vector<Case> cases = {
        {"paranoid tile", [](auto& s) { s.selectLevel(3); },
         [](const auto& f, const auto&) { return f.securityLevel == tolva::SecurityLevel::paranoid; }},
        {"kill switch", [](auto& s) { s.setKillSwitch(true); },
         [](const auto& f, const auto&) { return f.killSwitch; }},
        {"secure connections", [](auto& s) { s.setInspection(0, false); },
         [](const auto& f, const auto&) { return !f.inspection.tlsHandshake && f.inspection.plaintextDLP; }},
        {"unencrypted secrets", [](auto& s) { s.setInspection(1, false); },
         [](const auto& f, const auto&) { return !f.inspection.plaintextDLP && f.inspection.dnsTunneling; }},
        {"hidden data in lookups", [](auto& s) { s.setInspection(2, false); },
         [](const auto& f, const auto&) { return !f.inspection.dnsTunneling && f.inspection.tlsHandshake; }},
        {"add to blocklist",
         [](auto& s) {
             s.setBlocklistText("203.0.113.7");
             s.addToBlocklist();
         },
         [](const auto& f, const auto&) { return f.ipBlocklist == std::vector<std::string>{"203.0.113.7"}; }},
        {"self-test", [](auto& s) { s.toggleSelfTestAddress(); },
         [](const auto& f, const auto&) { return f.ipBlocklist == std::vector<std::string>{"1.1.1.1"}; }},
        {"pause protection", [](auto& s) { s.setProtection(false); },
         [](const auto& f, const auto& a) { return !f.enforcing && !a.firewallEnabled; }},
    };
    for (const auto& test : cases) {
        // A new page for each control, so no case starts from settings changed by an earlier one.
        // The mark below is taken after the set-up.
        Page page;
        const auto mark = page.fixture.services.journal.size();
        test.act(page.state);
        EXPECT_TRUE(test.stored(page.stored(), page.storedApp())) << test.control << ": stored";
        EXPECT_TRUE(test.stored(page.rules().filterSettings(), page.rules().appSettings())) << test.control;
        EXPECT_EQ(page.sends(mark), 1u) << test.control << ": sent once";
    }
}

TEST(FirewallViewState, ThreatSwitchesStoreAndEmptyTheFiltersLists) {
    Page page;
    auto settings = page.rules().filterSettings();
    // Gives the filter something to lose, so that emptying the lists can be told apart from lists
    // that were empty all along.
    settings.threatDomains = {"scam.example"};
    settings.threatIPs = {"198.51.100.9"};
    page.rules().applyFilterSettings(settings);

    auto mark = page.fixture.services.journal.size();
    page.state.setThreatData(true);
    EXPECT_TRUE(page.state.threatDataOn());
    EXPECT_TRUE(page.storedApp().threatIntelEnabled);
    // The whole journal is compared, which also proves that no settings were sent.
    EXPECT_EQ(page.fixture.journalSince(mark), (Journal{"intel.refresh", "intel.scanApps"}))
        << "turning it on fetches and scans; the lists stay until the new data is in";

    mark = page.fixture.services.journal.size();
    // Without automatic blocking the filter must not keep acting on old threat data, so both lists
    // are emptied and that change is sent in one go.
    page.state.setAutoBlockThreats(false);
    EXPECT_FALSE(page.storedApp().autoBlockThreats);
    EXPECT_TRUE(page.stored().threatDomains.empty());
    EXPECT_TRUE(page.stored().threatIPs.empty());
    EXPECT_EQ(page.sends(mark), 1u);

    mark = page.fixture.services.journal.size();
    page.state.setThreatData(false);
    EXPECT_EQ(page.sends(mark), 0u) << "lists already empty: nothing to send";
    EXPECT_FALSE(page.storedApp().threatIntelEnabled);

    mark = page.fixture.services.journal.size();
    page.state.updateThreatLists();
    // Updating by hand takes the same two steps as switching the data on, although the switch is
    // off at this point.
    EXPECT_EQ(page.fixture.journalSince(mark), (Journal{"intel.refresh", "intel.scanApps"}));
}

TEST(FirewallViewState, PausedProtectionDimsTheModesAndLocksTheKillSwitch) {
    Page page;
    EXPECT_EQ(page.state.protectionTitle(), "Protection is on");
    EXPECT_EQ(page.state.protectionPalette(), "violet");
    page.state.setProtection(false);

    EXPECT_FALSE(page.state.firewallOn()) << "tiles are disabled and dimmed from this flag";
    EXPECT_EQ(page.state.protectionTitle(), "Protection is paused");
    EXPECT_EQ(page.state.protectionIcon(), "shield.slash");
    EXPECT_EQ(page.state.protectionPalette(), "rose");
    EXPECT_EQ(page.state.modeSubtitle(), "Turn protection on to choose a mode.");

    const auto mark = page.fixture.services.journal.size();
    // Refused while protection is paused: the field stays false, the user gets an alert and
    // nothing is sent. Only the alert tells the user that the click had no effect.
    page.state.setKillSwitch(true);
    EXPECT_FALSE(page.rules().filterSettings().killSwitch);
    EXPECT_EQ(page.model->navigation().alert(), std::optional<std::string>("Turn the firewall on first."));
    EXPECT_EQ(page.sends(mark), 0u);
}

TEST(FirewallViewState, TilesAndKillSwitchFollowTheRecords) {
    Page page;
    // Tiles are in the order of the levels, so a tile's position is also the number `selectLevel`
    // takes. A new page starts at level 0.
    const auto tiles = page.state.tiles();
    ASSERT_EQ(tiles.size(), 5);
    EXPECT_EQ(tiles[0].toMap()["title"], "Home");
    EXPECT_EQ(tiles[0].toMap()["tint"].value<QColor>(), QColor(52, 211, 153));
    EXPECT_EQ(tiles[1].toMap()["tint"].value<QColor>(), QColor(20, 184, 166));
    EXPECT_EQ(tiles[4].toMap()["symbol"], "exclamationmark.shield");
    EXPECT_TRUE(tiles[0].toMap()["selected"].toBool());

    page.state.selectLevel(4);
    const auto after = page.state.tiles();
    EXPECT_FALSE(after[0].toMap()["selected"].toBool());
    EXPECT_TRUE(after[4].toMap()["selected"].toBool()) << "only the mode in force is selected";

    const auto mark = page.fixture.services.journal.size();
    // There is no shortcut for an unchanged level; choosing it again is a way to send the settings
    // once more.
    page.state.selectLevel(4);
    EXPECT_EQ(page.sends(mark), 1u) << "the mode already in force is stored and sent again";

    page.state.setKillSwitch(true);
    EXPECT_EQ(page.state.killSwitchTitle(), "The internet is blocked");
    EXPECT_EQ(page.state.killSwitchPalette(), "rose");
    page.state.setKillSwitch(false);
    EXPECT_EQ(page.state.killSwitchTitle(), "Block all internet traffic");
}

// Lines, comments, canonical forms, de-duplication and order, as Python's ipaddress reads them
// (tests/tools/make_blocklist_paste.py).
TEST(FirewallViewState, PastedLinesBecomeCanonicalSortedEntries) {
    // The fixture holds the pasted text together with the entries and rejected lines expected from
    // it, so the expectations do not come from the parser under test.
    QFile file(QString(TOLVA_TEST_FIXTURES) + "/net/blocklist-paste.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto fixture = QJsonDocument::fromJson(file.readAll()).object();
    std::vector<std::string> expected;
    for (const auto& entry : fixture["blocklist"].toArray()) expected.push_back(entry.toString().toStdString());
    std::vector<std::string> rejected;
    for (const auto& line : fixture["rejected"].toArray()) rejected.push_back(line.toString().toStdString());
    // The report names five lines and ends in an ellipsis. With seven rejected lines there is
    // something to cut, so the shortened form is really tested.
    ASSERT_EQ(rejected.size(), 7u);

    Page page;
    // Entries already listed, out of order, show that the paste is merged with them and the whole
    // list sorted, not just the new part.
    page.setBlocklist({"9.9.9.9", "10.0.0.1"});
    const auto paste = fixture["paste"].toString();
    page.state.setBlocklistText(paste);
    page.state.addToBlocklist();

    EXPECT_EQ(page.blocklist(), expected);
    EXPECT_EQ(page.stored().ipBlocklist, expected);
    EXPECT_EQ(page.state.rejected(), rejected);
    // Each named line fails for its own reason: a host name, a number above 255, prefixes longer
    // than 32 and 128 bits, and a leading zero, which Python's ipaddress refuses as ambiguous.
    EXPECT_EQ(page.state.report(),
              "Skipped (not an address or range): printer.local, 300.1.1.1, 10.0.0.1/33, "
              "2001:db8::/129, 010.0.0.1\u2026");
    EXPECT_EQ(page.state.blocklistText(), paste) << "the editor keeps every line for the user to correct";

    page.state.setBlocklistText("not an address either");
    EXPECT_FALSE(page.state.report().isEmpty()) << "typing keeps the report";
    page.state.setBlocklistText("10.0.0.1\n");
    // The report is replaced on adding, not on typing. This time every line can be read, so report
    // and editor are both cleared.
    page.state.addToBlocklist();
    EXPECT_TRUE(page.state.report().isEmpty());
    EXPECT_TRUE(page.state.blocklistText().isEmpty()) << "all read: the editor empties";
    EXPECT_EQ(page.blocklist(), expected) << "an entry already listed stays single";
}

// Text made of comments is not blank, so the button is enabled. Adding commits the unchanged list
// and sends it like any other, and since no line was rejected the editor is cleared.
TEST(FirewallViewState, CommentsAloneAddNothingButStillStoreAndSend) {
    Page page;
    page.setBlocklist({"203.0.113.7"});
    page.state.setBlocklistText("# nothing yet\n\n   # still nothing\n");
    EXPECT_TRUE(page.state.addEnabled());
    const auto mark = page.fixture.services.journal.size();
    page.state.addToBlocklist();
    EXPECT_EQ(page.sends(mark), 1u);
    EXPECT_EQ(page.stored().ipBlocklist, std::vector<std::string>{"203.0.113.7"});
    EXPECT_TRUE(page.state.report().isEmpty());
    EXPECT_TRUE(page.state.blocklistText().isEmpty());

    // The second string holds a Unicode line separator and a no-break space, so a check for ASCII
    // blanks alone would wrongly enable the button. The placeholder follows a simpler rule: it
    // shows only while the text is empty.
    for (const char* blank : {" \n\t\n", "\u2028\u00a0"}) {
        page.state.setBlocklistText(blank);
        EXPECT_FALSE(page.state.addEnabled()) << "only white space: nothing to add";
        EXPECT_FALSE(page.state.placeholderShown()) << "but the placeholder gives way to any character";
    }
    page.state.setBlocklistText("");
    EXPECT_TRUE(page.state.placeholderShown());
}

TEST(FirewallViewState, DetailsShowThreeHundredChipsAndCountTheRest) {
    Page page;
    std::vector<std::string> list;
    for (int i = 0; i < 301; ++i) list.push_back("10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
    page.setBlocklist(list);
    EXPECT_EQ(page.state.chips().size(), 300);
    EXPECT_EQ(page.state.chips().front(), "10.0.0.0");
    EXPECT_EQ(page.state.moreEntries(), "and 1 more");
    EXPECT_EQ(page.state.blocklistSentence(), "301 addresses and ranges blocked for every app.");
    EXPECT_TRUE(page.state.clearEnabled());

    // At exactly 300 all entries fit, so the text for the rest must disappear and not read "and 0
    // more".
    list.pop_back();
    page.setBlocklist(list);
    EXPECT_EQ(page.state.chips().size(), 300);
    EXPECT_TRUE(page.state.moreEntries().isEmpty());

    const auto mark = page.fixture.services.journal.size();
    page.state.clearBlocklist();
    EXPECT_TRUE(page.stored().ipBlocklist.empty());
    EXPECT_EQ(page.sends(mark), 1u);
    EXPECT_FALSE(page.state.clearEnabled());
    EXPECT_EQ(page.state.blocklistSentence(), "Paste addresses or ranges that no app may reach, one per line.");
}

TEST(FirewallViewState, SelfTestAppendsAndRemovesOnlyTheExactAddress) {
    Page page;
    page.setBlocklist({"9.9.9.9", "1.1.1.0/24"});
    EXPECT_EQ(page.state.selfTestStatus(), "Test: 1.1.1.1 is not blocked for every app") << "a range is not the test";
    EXPECT_EQ(page.state.selfTestButton(), "Block 1.1.1.1");

    page.state.toggleSelfTestAddress();
    EXPECT_EQ(page.blocklist(), (std::vector<std::string>{"9.9.9.9", "1.1.1.0/24", "1.1.1.1"}))
        << "appended, not sorted";
    EXPECT_EQ(page.state.selfTestStatus(), "Test: 1.1.1.1 is blocked for every app");
    EXPECT_EQ(page.state.selfTestButton(), "Unblock 1.1.1.1");

    // Set directly, since pasting would have merged the duplicates. One press removes the first
    // copy and keeps the last, so the address is still listed and a second press would be needed
    // to unblock it.
    page.setBlocklist({"1.1.1.1", "9.9.9.9", "1.1.1.1"});
    page.state.toggleSelfTestAddress();
    EXPECT_EQ(page.blocklist(), (std::vector<std::string>{"9.9.9.9", "1.1.1.1"})) << "one copy removed";
    EXPECT_TRUE(page.state.checkHint().startsWith("Check with: curl --max-time 3"));
}

TEST(FirewallViewState, ThreatStatusLineReadsTheService) {
    Page page;
    auto& intel = *page.fixture.services.intel;
    QSignalSpy threats(&page.state, &FirewallViewState::threatsChanged);
    // One status record feeds both chips, the time, the error and the busy mark, and causes one
    // signal. The time is taken from the model's scheduler, so "3 hours ago" does not depend on
    // the real clock.
    intel.setStatus({.domainCount = 1200,
                     .addressCount = 3,
                     .lastUpdate = page.model->scheduler().now().addingSeconds(-3 * 3600),
                     .lastError = "The feed could not be reached.",
                     .updating = true});
    EXPECT_EQ(threats.count(), 1);
    EXPECT_EQ(page.state.domainsChip(), "1200 risky websites");
    EXPECT_EQ(page.state.addressesChip(), "3 risky addresses");
    EXPECT_EQ(page.state.updatedText(), "Updated 3 hours ago");
    EXPECT_EQ(page.state.errorText(), "The feed could not be reached.");
    EXPECT_TRUE(page.state.updating());

    // An empty status must clear the earlier texts, otherwise a past error would stay on the page.
    intel.setStatus({});
    EXPECT_TRUE(page.state.updatedText().isEmpty()) << "never updated: no text";
    EXPECT_TRUE(page.state.errorText().isEmpty());
}

// Every input of a derived value reaches its change signal.
TEST(FirewallViewState, EachInputReachesItsSignal) {
    Page page;
    // The counts below run on through the test: each step expects one more than the step before.
    QSignalSpy settings(&page.state, &FirewallViewState::settingsChanged);
    QSignalSpy threats(&page.state, &FirewallViewState::threatsChanged);
    QSignalSpy editor(&page.state, &FirewallViewState::editorChanged);

    page.setBlocklist({"203.0.113.7"});
    EXPECT_EQ(settings.count(), 1) << "filter settings";
    auto app = page.rules().appSettings();
    app.autoBlockThreats = false;
    page.rules().setAppSettings(app);
    EXPECT_EQ(settings.count(), 2) << "application settings";
    // The filter settings changed above did not raise this count, so the first signal here comes
    // from the application settings alone.
    EXPECT_EQ(threats.count(), 1) << "application settings hold the threat switches";
    page.model->firewall().setBusy(true);
    EXPECT_EQ(settings.count(), 3) << "busy";
    EXPECT_FALSE(page.state.protectEnabled());
    page.fixture.services.intel->setStatus({.domainCount = 1});
    EXPECT_EQ(threats.count(), 2) << "threat service";
    {
        // The page is made afresh on every visit: the old one goes after the new one came.
        auto old = std::make_unique<FirewallViewState>();
        giveServices(*old, *page.model);
        FirewallViewState next;
        giveServices(next, *page.model);
        // Destroying the old page must leave the new page's link to the threat service intact. If
        // the service kept a single listener that a leaving page cleared, the new page would stop
        // updating after the first revisit.
        old.reset();
        QSignalSpy nextThreats(&next, &FirewallViewState::threatsChanged);
        page.fixture.services.intel->setStatus({.domainCount = 2});
        EXPECT_EQ(nextThreats.count(), 1);
    }
    page.state.setBlocklistText("1.2.3.4");
    EXPECT_EQ(editor.count(), 1) << "editor";
    // Setting an equal text must not signal, or an editor bound in both directions could keep
    // triggering itself.
    page.state.setBlocklistText("1.2.3.4");
    EXPECT_EQ(editor.count(), 1) << "an equal text is no change";
}

}  // namespace
}  // namespace sentora
