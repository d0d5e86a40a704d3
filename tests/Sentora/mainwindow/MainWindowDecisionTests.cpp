/*
 * Checks the small decisions behind the sidebar and the protection card. The badge and look tests
 * call plain functions with tables of inputs and expected results. The last test wires the card's
 * state object to a live model, changes one input at a time and counts the signals. Its changes
 * build on one another, so their order matters to the values checked at the end.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <functional>

#include "connections/StoreFixture.h"
#include "firewall/Firewall.h"
#include "mainwindow/ProtectionCardLook.h"
#include "mainwindow/ProtectionCardState.h"
#include "mainwindow/SidebarBadge.h"
#include "rules/RuleStore.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"

namespace sentora {
namespace {

// Passed explicitly so that the grouping of thousands does not depend on the machine's own
// settings.
const tolva::Locale english("en_US");

TEST(SidebarBadge, CountsSuggestionsAndFlagsSetup) {
    struct Case {
        Page page;
        SidebarBadgeInputs inputs;
        std::optional<std::string> badge;
    };
    // On the suggestions page the count decides and zero gives no badge. On the setup page one
    // check that is not ok is enough for "!", be it unknown, failed or needing action. The home
    // page shows nothing, even with 42 suggestions and unknown checks.
    const Case cases[] = {
        {Page::suggested, {42, Check::ok(), Check::ok()}, "42"},
        {Page::suggested, {0, Check::ok(), Check::ok()}, std::nullopt},
        {Page::suggested, {12345, Check::ok(), Check::ok()}, "12,345"},
        {Page::setup, {0, Check::ok(), Check::unknown()}, "!"},
        {Page::setup, {0, Check::failed("x"), Check::ok()}, "!"},
        {Page::setup, {0, Check::needsAction("x"), Check::failed("y")}, "!"},
        {Page::setup, {0, Check::ok(), Check::ok()}, std::nullopt},
        {Page::home, {42, Check::unknown(), Check::unknown()}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(sidebarBadge(c.page, c.inputs, english), c.badge);
    // German groups thousands with a dot, so 1234 reads "1.234"; this shows that the locale passed
    // in is the one used.
    EXPECT_EQ(sidebarBadge(Page::suggested, {1234, {}, {}}, tolva::Locale("de_DE")), "1.234");
}

TEST(ProtectionCardLook, StatusDotsAndGlows) {
    using S = tolva::ProtectionStatus;
    // Dot and glow part ways when protection is off or not running: the dot is danger while the
    // glow stays at warning.
    const std::tuple<S, Tone, Tone> cases[] = {
        {S::strong, Tone::success, Tone::success},
        {S::needsAttention, Tone::warning, Tone::warning},
        {S::off, Tone::danger, Tone::warning},
        {S::notRunning, Tone::danger, Tone::warning},
    };
    for (const auto& [status, dot, glow] : cases) {
        const auto look = protectionCardLook({.status = status}, english);
        EXPECT_EQ(look.statusDot, dot);
        EXPECT_EQ(look.statusGlow, glow);
        EXPECT_EQ(look.statusTitle, tolva::title(status));
    }
}

TEST(ProtectionCardLook, OrbOnlyWithFirewallOnAndIdle) {
    struct Case {
        // The first two are inputs, the last two the expected results.
        bool firewallOn, busy, orb, toggle;
    };
    // The four combinations of the two inputs. The switch depends on busy alone, while the orb
    // also needs the firewall on.
    const Case cases[] = {{false, false, false, true},
                          {true, false, true, true},
                          {true, true, false, false},
                          {false, true, false, false}};
    for (const auto& c : cases) {
        const auto look = protectionCardLook({.firewallOn = c.firewallOn, .busy = c.busy}, english);
        EXPECT_EQ(look.orbEnabled, c.orb);
        EXPECT_EQ(look.switchEnabled, c.toggle);
    }
}

TEST(ProtectionCardLook, KillSwitchAndFooter) {
    // No link is given, so the card reads as offline.
    auto look = protectionCardLook({.firewallOn = true, .killSwitchOn = true}, english);
    EXPECT_EQ(look.killSwitchTitle, Tone::danger);
    EXPECT_EQ(look.killSwitchLine, "Internet cut · click to restore");
    EXPECT_EQ(look.linkDot, Tone::textTertiary);
    EXPECT_EQ(look.linkText, "Filter offline");

    look = protectionCardLook({.firewallOn = true,
                               .killSwitchOn = false,
                               .link = LinkState::connectedWith(false),
                               .connections = 12345,
                               .blocked = 67},
                              english);
    EXPECT_EQ(look.killSwitchTitle, Tone::textPrimary);
    EXPECT_EQ(look.killSwitchLine, "Click to cut the internet");
    EXPECT_EQ(look.linkDot, Tone::success);
    EXPECT_EQ(look.linkText, "Filter connected") << "an unhealthy filter is still connected";
    EXPECT_EQ(look.counts, "12,345 · 67 blocked");
    EXPECT_EQ(look.countsHelp,
              "Since Sentora started: 12,345 connections let through, 67 blocked. Home counts the whole day.");

    // With protection off the orb cannot be clicked, and the line says why.
    look = protectionCardLook({.firewallOn = false}, english);
    EXPECT_EQ(look.killSwitchLine, "Turn the firewall on first.");
}

TEST(ProtectionCardState, EveryInputReachesTheLook) {
    ModelFixture fixture;
    auto& model = fixture.make();
    // Set before the card is wired, so it is not among the counted changes.
    model.firewall().setFilterCheck(Check::ok());
    ProtectionCardState card;
    giveServices(card, model);
    EXPECT_EQ(card.status(), "notRunning");
    QSignalSpy looks(&card, &ProtectionCardState::lookChanged);
    // Each entry changes one input and must bring exactly one lookChanged. The lambdas run later,
    // in this order, in the loop below.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"status", [&] { model.firewall().setExtensionCheck(Check::ok()); }},
        {"firewall",
         [&] {
             auto app = model.rules().appSettings();
             // Flipped rather than set to a fixed value, so it is a real change whatever the
             // default; an equal value would give no signal and fail the count.
             app.firewallEnabled = !app.firewallEnabled;
             model.rules().setAppSettings(app);
         }},
        {"kill switch",
         [&] {
             auto filter = model.rules().filterSettings();
             filter.killSwitch = true;
             model.rules().setFilterSettings(filter);
         }},
        {"busy", [&] { model.firewall().setBusy(true); }},
        {"link", [&] { model.firewall().setExtensionState(LinkState::connectedWith(true)); }},
        // Counted at the store's second, with the other live figures, not at each batch.
        {"connections",
         [&] {
             auto& connections = *fixture.services.connections;
             // One opened, one blocked and one closed event. The closing neither counts nor takes
             // back the opening, so the totals end at 1 let through and 1 blocked.
             connections.ingest(std::vector{
                 flowEvent({.kind = tolva::FlowEvent::Kind::opened, .host = "two.example"}),
                 flowEvent(
                     {.kind = tolva::FlowEvent::Kind::blocked, .host = "one.example", .verdict = tolva::Action::deny}),
                 flowEvent({.kind = tolva::FlowEvent::Kind::closed, .host = "two.example"})});
             EXPECT_EQ(card.look().counts, "0 · 0 blocked");
             // Publishes the figures the batch left waiting, which is why both totals arrive in a
             // single signal.
             connections.tickSecond(fixture.scheduler.now());
         }},
    };
    for (const auto& [input, change] : changes) {
        const auto before = looks.count();
        change();
        EXPECT_EQ(looks.count(), before + 1) << input;
        // The card must agree with the firewall's own status after each step, not just at the end.
        EXPECT_EQ(card.status(), model.firewall().protectionStatusName()) << input;
    }
    // From here the values are the sum of the six changes: the kill switch is still on, the model
    // is still busy and the link is up.
    EXPECT_EQ(card.status(), "off");
    EXPECT_EQ(card.statusDot(), "danger");
    EXPECT_EQ(card.killSwitchTitle(), "danger");
    EXPECT_FALSE(card.orbEnabled()) << "busy";
    EXPECT_EQ(card.linkText(), "Filter connected");
    EXPECT_EQ(card.look().counts, "1 · 1 blocked");

    // The first entry already set this check to ok, so the count stays at six, one for each entry.
    model.firewall().setExtensionCheck(Check::ok());
    EXPECT_EQ(looks.count(), 6) << "an equal value is no change";
}

}  // namespace
}  // namespace sentora
