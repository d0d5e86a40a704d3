/*
 * Checks the decisions behind the activity views: how a destination is worded and sorted, which
 * rows a search keeps, how rows fall into ages, why a row was blocked and which rules the host
 * menu makes. The tests build HostSummary rows with summary() from a SummarySpec that names just
 * the fields that matter, and compare the results of the activity functions with literal values.
 * Where age or time counts, a fixed moment is passed in as the present, and the calendar is made
 * for a named time zone.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "Summaries.h"
#include "activity/ActivityFilter.h"
#include "activity/ActivityReasons.h"
#include "activity/ActivityRowTexts.h"
#include "activity/DestinationTexts.h"
#include "activity/HistoryQuestion.h"
#include "activity/HostMenu.h"
#include "shields/ShieldSet.h"

namespace sentora {
namespace {

using tolva::Action;

// Passed to the functions that word countries, so that DE is expected as Germany whatever language
// the machine uses.
const tolva::Locale english{"en_US"};

// The cases go down an order of preference for the title: the name the app asked for, then the
// name from a DNS answer, then the country, then address and port. Ports 53 and 853 without a name
// are worded as look-ups even when a country is known, as the CH case shows. The DNS column is
// filled separately: a host without a resolved name gives "app-provided", and no name at all gives
// a dash.
TEST(DestinationTexts, WordDestinationsByWhatIsKnownOfThem) {
    struct Case {
        SummarySpec spec;
        std::string displayName;
        std::string dnsName;
        std::string dnsHelp;
    };
    const Case cases[] = {
        {{.host = "api.example.com", .resolved = "edge.example.net"},
         "api.example.com",
         "edge.example.net",
         "The app asked for this hostname directly"},
        {{.host = "api.example.com"}, "api.example.com", "app-provided", "The app asked for this hostname directly"},
        {{.resolved = "edge.example.net"}, "edge.example.net", "edge.example.net", "Learned from a DNS answer"},
        {{.country = "DE"}, "a server in Germany", "\u2014", "No DNS answer seen"},
        // Unnamed and unplaced: the address and port tell such rows apart.
        {{}, "93.184.216.34:443", "\u2014", "No DNS answer seen"},
        {{.ip = "2001:db8::1", .port = 8443}, "[2001:db8::1]:8443", "\u2014", "No DNS answer seen"},
        // The location databases put local addresses at home: that is no country of theirs.
        {{.ip = "192.168.1.20", .port = 8080, .country = "FR"}, "192.168.1.20:8080", "\u2014", "No DNS answer seen"},
        // Name look-ups show the resolver they went through, not the remote wording.
        {{.ip = "9.9.9.9", .port = 53}, "DNS lookups via 9.9.9.9", "\u2014", "No DNS answer seen"},
        {{.ip = "9.9.9.9", .port = 853, .country = "CH"}, "DNS lookups via 9.9.9.9", "\u2014", "No DNS answer seen"},
    };
    for (const Case& c : cases) {
        const HostSummary row = summary(c.spec);
        EXPECT_EQ(DestinationTexts::displayName(row, english), c.displayName) << c.displayName;
        EXPECT_EQ(DestinationTexts::dnsNameText(row), c.dnsName) << c.displayName;
        EXPECT_EQ(DestinationTexts::dnsNameHelp(row), c.dnsHelp) << c.displayName;
    }
}

TEST(DestinationTexts, SortKeysOfPortCountryAndVerdict) {
    // The port is padded to five digits so that sorting as text agrees with sorting by number:
    // 00053 comes before 00443, while a bare "443" would come before "53".
    EXPECT_EQ(DestinationTexts::portSortKey(summary({.port = 443})), "tcp 00443");
    EXPECT_EQ(DestinationTexts::portSortKey(summary({.port = 53, .proto = tolva::NetProto::udp})), "udp 00053");
    // The highest port fills all five digits, so the padding is wide enough for each possible
    // port.
    EXPECT_EQ(DestinationTexts::portSortKey(summary({.port = 65535, .proto = tolva::NetProto::any})), "any 65535");
    EXPECT_EQ(DestinationTexts::portText(summary({.port = 443})), "TCP 443");
    EXPECT_EQ(DestinationTexts::countrySortKey(summary({.country = "FR"})), "FR");
    // The tilde comes after all ASCII letters, which puts rows without a country behind FR and the
    // rest. The next check expects the same key for a local address, although its summary carries
    // a country.
    EXPECT_EQ(DestinationTexts::countrySortKey(summary({})), "~");
    EXPECT_EQ(DestinationTexts::countrySortKey(summary({.ip = "10.252.0.2", .country = "FR"})), "~");
    EXPECT_EQ(DestinationTexts::countryName(summary({.ip = "10.252.0.2", .country = "FR"}), english), "Local network");
    EXPECT_EQ(DestinationTexts::countryName(summary({.country = "FR"}), english), "France");
    EXPECT_EQ(DestinationTexts::countryName(summary({}), english), "Unknown");
    // In ascending order blocked rows come first, then allowed ones, and rows without a verdict
    // last.
    EXPECT_EQ(DestinationTexts::verdictRank(summary({.verdict = Action::deny})), 0);
    EXPECT_EQ(DestinationTexts::verdictRank(summary({.verdict = Action::allow})), 1);
    EXPECT_EQ(DestinationTexts::verdictRank(summary({})), 2);
}

// Runs a search and returns the addresses of the rows kept, in the filter's order. The filter
// works on pointers into `rows`, so the addresses are copied out as strings.
std::vector<std::string> shownIPs(const std::vector<HostSummary>& rows, std::string_view search) {
    std::vector<const HostSummary*> all;
    for (const HostSummary& row : rows) all.push_back(&row);
    std::vector<std::string> ips;
    for (const HostSummary* row : ActivityFilter::matchingHosts(all, search, english)) ips.push_back(row->ip);
    return ips;
}

TEST(ActivitySearch, TrimsBlanksOfEveryKindButNotLineBreaks) {
    // Besides space and tab, the query is wrapped in a no-break space, an ideographic space and a
    // thin space, so trimming by ASCII blanks alone would fail here.
    EXPECT_EQ(ActivityFilter::trimmedQuery("  \t\u00A0\u3000mail\u2009 "), "mail");
    EXPECT_EQ(ActivityFilter::trimmedQuery("\nmail\n"), "\nmail\n");
    EXPECT_EQ(ActivityFilter::trimmedQuery(" \u2003 "), "");
    // The blank inside the query stays, and so does the letter that takes two bytes in UTF-8.
    EXPECT_EQ(ActivityFilter::trimmedQuery("caf\u00E9 bar"), "caf\u00E9 bar");
}

TEST(ActivitySearch, MatchesTitleAndAppIgnoringCaseAndAddressesExactly) {
    const std::vector<HostSummary> rows = {
        summary({.app = "firefox", .host = "Mail.Example.com", .ip = "fe80::1"}),
        summary({.app = "curl", .ip = "fe80::2"}),  // no names: its title is its address
        summary({.app = "dig", .ip = "9.9.9.9", .port = 53}),
    };
    using IPs = std::vector<std::string>;
    // A query of blanks is trimmed to nothing, and an empty search keeps every row.
    EXPECT_EQ(shownIPs(rows, "   "), (IPs{"fe80::1", "fe80::2", "9.9.9.9"}));
    EXPECT_EQ(shownIPs(rows, "mail.EXAMPLE"), (IPs{"fe80::1"}));
    EXPECT_EQ(shownIPs(rows, "FIREFOX"), (IPs{"fe80::1"}));
    // The address is matched as written; a row without names still matches through its title.
    EXPECT_EQ(shownIPs(rows, "FE80"), (IPs{"fe80::2"}));
    // In lower case the query matches the address itself, so the first row is found too, although
    // its title is a host name; the blanks around it are trimmed first.
    EXPECT_EQ(shownIPs(rows, " fe80 "), (IPs{"fe80::1", "fe80::2"}));
    // No field holds these words: they come from the title made for a row on port 53, and match it
    // in lower case.
    EXPECT_EQ(shownIPs(rows, "dns lookups"), (IPs{"9.9.9.9"}));
    EXPECT_EQ(shownIPs(rows, "443"), IPs{});  // ports are not searched
}

TEST(ActivitySections, CutRowsIntoTheFiveAgesNewestFirst) {
    const auto calendar = tolva::Calendar::inTimeZone("UTC");
    ASSERT_TRUE(calendar);
    // Noon keeps the ages clear of midnight: three hours back is 09:00 of the same day, and 86,400
    // seconds back is noon yesterday.
    const double now = 1'700'049'600.0;  // Wednesday 15 November 2023, 12:00 UTC
    const std::vector<HostSummary> rows = {
        summary({.ip = "5", .lastSeen = now - 30 * 86'400.0}),
        summary({.ip = "2", .lastSeen = now - 3 * 3600.0}),
        summary({.ip = "1", .lastSeen = now - 60}),
        summary({.ip = "4", .lastSeen = now - 5 * 86'400.0}),
        summary({.ip = "3", .lastSeen = now - 86'400.0}),
        summary({.ip = "1b", .lastSeen = now - 10}),
    };
    // The rows are out of order on purpose of the check: "5" is the oldest and stands first, so
    // the sections cannot simply follow the input.
    std::vector<const HostSummary*> all;
    for (const HostSummary& row : rows) all.push_back(&row);
    const auto sections = ActivityFilter::sections(all, tolva::Date{now}, *calendar);
    std::vector<std::pair<std::string, std::size_t>> seen;
    for (const auto& section : sections) seen.emplace_back(tolva::title(section.group), section.items.size());
    // "This week" does not begin on Monday: the row five days back is from Friday 10 November and
    // still belongs to it. The row thirty days back falls under "Older".
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::size_t>>{
                        {"Just now", 2}, {"Earlier today", 1}, {"Yesterday", 1}, {"This week", 1}, {"Older", 1}}));
    // Within a section the newest row leads as well: "1b" is 10 seconds old and "1" is 60, though
    // "1" came first in the input.
    EXPECT_EQ(sections.front().items.front()->ip, "1b");
}

// "The last six days" are calendar days: a day across a clock change is 23 or 25 hours long.
TEST(ActivityRowTexts, TheTableNamesTheWeekdayForSixCalendarDaysAcrossClockChanges) {
    const auto berlin = tolva::Calendar::inTimeZone("Europe/Berlin");
    ASSERT_TRUE(berlin);
    // A default-constructed QLocale takes on the current default, which is put back at the end
    // because it is shared by the whole process.
    const QLocale before;
    QLocale::setDefault(QLocale("en_GB"));
    struct Case {
        double now, seen;
        const char* shown;
    };
    // Fixed days of 86,400 seconds would fail here. Six of them back from midnight of 4 April land
    // on Saturday 28 March, 23:00, and would give the 23:30 row a weekday. Six back from midnight
    // of 31 October land on Sunday 25 October, 01:00, and would deny one to the 00:30 row.
    const Case cases[] = {
        // Saturday 4 April 2026, 10:00; summer time began on Sunday 29 March.
        {1'775'289'600.0, 1'774'737'000.0, "28 Mar"},     // Saturday 28 March, 23:30: seven days back
        {1'775'289'600.0, 1'774'740'600.0, "Sun 00:30"},  // Sunday 29 March, 00:30: six days back
        // Saturday 31 October 2026, 10:00; summer time ended on Sunday 25 October.
        {1'793'437'200.0, 1'792'881'000.0, "Sun 00:30"},  // Sunday 25 October, 00:30
        {1'793'437'200.0, 1'792'877'400.0, "24 Oct"},     // Saturday 24 October, 23:30
        {1'793'437'200.0, 1'793'437'200.0 - 3600, "09:00"},
    };
    for (const auto& [now, seen, shown] : cases) {
        // EXPECT rather than ASSERT lets the loop go on after a mismatch, so the default locale is
        // restored in any case.
        EXPECT_EQ(ActivityRowTexts::tableTime(tolva::Date{seen}, tolva::Date{now}, *berlin), shown) << seen;
    }
    QLocale::setDefault(before);
}

TEST(ActivityRowTexts, SentencesAreChosenWholeByVerdictAndCount) {
    EXPECT_EQ(ActivityRowTexts::spokenSummary("curl", "example.org", "allowed"), "curl to example.org, allowed");
    EXPECT_EQ(ActivityRowTexts::spokenSummary("curl", "example.org", "blocked"), "curl to example.org, blocked");
    // The word for the verdict is not simply inserted: "asked" has a phrase of its own.
    EXPECT_EQ(ActivityRowTexts::spokenSummary("curl", "example.org", "asked"), "curl to example.org, waiting for you");
    // A count of 0 is worded like a count of 1; from the plural on, the time is that of the last
    // attempt.
    EXPECT_EQ(ActivityRowTexts::attempts(0, "09:15"), "Tried once, at 09:15.");
    EXPECT_EQ(ActivityRowTexts::attempts(1, "09:15"), "Tried once, at 09:15.");
    EXPECT_EQ(ActivityRowTexts::attempts(12, "09:15"), "Tried 12 times, last at 09:15.");
}

TEST(ActivitySections, OnlyRowsFirstSeenInTheLastFourSecondsSlideIn) {
    const tolva::Date now{1'700'000'000.0};
    HostSummary row = summary({});
    // Two and ten seconds lie on either side of the limit; the limit itself is not tested.
    row.firstSeen = now.addingSeconds(-2);
    EXPECT_TRUE(ActivityFilter::isNew(row, now));
    row.firstSeen = now.addingSeconds(-10);
    EXPECT_FALSE(ActivityFilter::isNew(row, now));
}

TEST(ActivityLayout, StoredNamesReadBackAndAnythingElseIsCards) {
    using ActivityFilter::Layout;
    // Going there and back checks that the two functions agree without fixing the stored text for
    // the table.
    EXPECT_EQ(ActivityFilter::layoutNamed(ActivityFilter::layoutName(Layout::table)), Layout::table);
    EXPECT_EQ(ActivityFilter::layoutNamed("Cards"), Layout::cards);
    // Names are compared with case: "table" in lower case is not the table's name, so it falls
    // back to cards like any unknown text.
    EXPECT_EQ(ActivityFilter::layoutNamed("table"), Layout::cards);
    EXPECT_EQ(ActivityFilter::layoutNamed(""), Layout::cards);
}

// The group is what marks the rule as the autopilot's: the test below changes nothing else and
// gets a different reason.
tolva::Rule autopilotRule() {
    tolva::Rule rule;
    rule.group = "Autopilot";
    rule.note = "Vigila Pilot 91%: new destination \u2191block";
    return rule;
}

TEST(ActivityReasons, AutopilotWordsComeFirstWithThePilotMascot) {
    HostSummary row = summary({.host = "t.example", .verdict = Action::deny});
    // A random id, not tied to the rule below: the rule to explain the row reaches the functions
    // through `sources`.
    row.lastRuleID = tolva::UUID::random();
    const tolva::Rule rule = autopilotRule();
    // Sources holds a pointer to the rule, so the rule must outlive it. The badge is set too, to
    // show that the autopilot's words win over it.
    const ActivityReasons::Sources sources{.rule = &rule,
                                           .blockBadge = ActivityReasons::Reason{"Blocked by a rule", "hand.raised"}};
    const auto reason = ActivityReasons::reason(row, sources);
    ASSERT_TRUE(reason);
    // Just the opening is compared, which leaves the rest of the sentence free.
    EXPECT_TRUE(reason->text.starts_with("The AI blocked it")) << reason->text;
    EXPECT_EQ(reason->symbol, "sparkles");
    EXPECT_EQ(ActivityReasons::mascots(row, sources), std::vector<std::string>{"MascotPilot"});

    // The same rule outside the autopilot's group: the block badge speaks instead.
    tolva::Rule manual = rule;
    manual.group = "Work";
    const ActivityReasons::Sources byHand{.rule = &manual, .blockBadge = sources.blockBadge};
    // The badge comes back unchanged, text and symbol, as the reason.
    EXPECT_EQ(ActivityReasons::reason(row, byHand), sources.blockBadge);
    EXPECT_TRUE(ActivityReasons::mascots(row, byHand).empty());
}

// The gaming shield's list holds one domain.
tolva::ShieldSet gamingShield() {
    tolva::ShieldSet::Lists lists;
    lists.emplace(tolva::Shield::gaming, tolva::DomainHashSet::fromNames(std::vector<std::string>{"games.example"}));
    return tolva::ShieldSet(std::move(lists), {});
}

TEST(ActivityReasons, BlockedMascotsComeInOrderOnceAndAtMostThree) {
    const tolva::ShieldSet shields = gamingShield();
    HostSummary row = summary({.host = "games.example", .verdict = Action::deny});
    row.lastRuleID = tolva::UUID::random();
    // The parental mascot has two causes here, the block mascot and the host on the gaming list,
    // yet it may appear once. The kill switch comes after it.
    ActivityReasons::Sources sources{.blockMascot = "MascotParental", .shields = &shields, .killSwitch = true};
    EXPECT_EQ(ActivityReasons::mascots(row, sources), (std::vector<std::string>{"MascotParental", "MascotKillSwitch"}));

    const tolva::Rule rule = autopilotRule();
    sources.rule = &rule;
    sources.blockMascot = "MascotShield";
    // Four mascots now apply: pilot, shield, parental and kill switch, which is still on. The
    // limit of three drops the last.
    EXPECT_EQ(ActivityReasons::mascots(row, sources),
              (std::vector<std::string>{"MascotPilot", "MascotShield", "MascotParental"}));

    // Allowed rows take no blocking mascots.
    EXPECT_TRUE(ActivityReasons::mascots(summary({.host = "a.example", .verdict = Action::allow}),
                                         {.blockMascot = "MascotShield", .killSwitch = true})
                    .empty());
    // With an allowed verdict and empty sources there is nothing to explain, so no reason is
    // given.
    EXPECT_FALSE(ActivityReasons::reason(summary({.verdict = Action::allow}), {}));
}

TEST(ActivityReasons, TheParentalMascotShowsForANameOnTheShieldListsInForce) {
    const tolva::ShieldSet shields = gamingShield();
    // Compares the whole list, so an additional mascot would fail a case just as a missing one
    // would.
    const auto parental = [&](const SummarySpec& spec, const tolva::ShieldSet* lists) {
        return ActivityReasons::mascots(summary(spec), {.shields = lists}) ==
               std::vector<std::string>{"MascotParental"};
    };
    const std::pair<SummarySpec, bool> cases[] = {
        {{.host = "games.example", .verdict = Action::deny}, true},
        {{.host = "eu.Games.example", .verdict = Action::deny}, true},   // a subdomain, any case
        {{.resolved = "games.example", .verdict = Action::deny}, true},  // named by a DNS answer
        {{.host = "other.example", .verdict = Action::deny}, false},
        {{.ip = "203.0.113.9", .verdict = Action::deny}, false},  // no name at all
        {{.host = "games.example", .verdict = Action::allow}, false},
    };
    for (const auto& [spec, shown] : cases) {
        // Labels a failure with the first name the case has: host, then resolved name, then
        // address.
        EXPECT_EQ(parental(spec, &shields), shown) << spec.host.value_or(spec.resolved.value_or(spec.ip));
    }
    // The same row as in the first case, but without lists: a null pointer means no parental
    // mascot, not an error.
    EXPECT_FALSE(parental({.host = "games.example", .verdict = Action::deny}, nullptr)) << "lists not loaded";
}

TEST(HostMenu, MakesOneRulePerSummaryInOrder) {
    const tolva::Date now{1'700'000'000.0};
    const std::vector<HostSummary> hosts = {
        summary({.app = "firefox", .host = "a.example", .resolved = "edge.example"}),
        summary({.app = "dig", .ip = "9.9.9.9", .port = 53}),  // a look-up row has no host
        summary({.app = "curl", .resolved = "b.example", .ip = "1.2.3.4"}),
        summary({.app = "curl", .ip = "5.6.7.8"}),
    };
    // The target of each rule is the host if there is one, else the resolved name, else the
    // address. The first row has both names, and the host wins over edge.example.
    const auto denied = HostMenu::rules(HostMenu::Entry::denyHost, hosts, now);
    // Stops the test on a wrong count, as the checks below index the rules up to 3.
    ASSERT_EQ(denied.size(), 4u);
    EXPECT_EQ(denied[0].remote, tolva::RemoteMatcher::host("a.example"));
    EXPECT_EQ(denied[1].remote, tolva::RemoteMatcher::ip("9.9.9.9"));
    // The filter rarely sees the name an app addressed: the one it learned for the address stands in.
    EXPECT_EQ(denied[2].remote, tolva::RemoteMatcher::host("b.example"));
    EXPECT_EQ(denied[3].remote, tolva::RemoteMatcher::ip("5.6.7.8"));
    // The rules are wider than the rows they come from: the second row was seen on port 53, but
    // its rule covers all ports and protocols of that app and address.
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        EXPECT_EQ(denied[i].app, hosts[i].app);
        EXPECT_EQ(denied[i].action, Action::deny);
        EXPECT_EQ(denied[i].proto, tolva::NetProto::any);
        EXPECT_FALSE(denied[i].port);
        EXPECT_EQ(denied[i].createdAt, now);
        EXPECT_TRUE(denied[i].enabled);
    }
    // Each rule gets an id of its own, even when several are made in one call.
    EXPECT_NE(denied[0].id, denied[1].id);
    EXPECT_EQ(HostMenu::rule(HostMenu::Entry::allowHost, hosts[0], now).action, Action::allow);

    const tolva::Rule everyApp = HostMenu::rule(HostMenu::Entry::blockIPForAllApps, hosts[1], now);
    // An absent app makes the rule hold for every app, though the row it was made from belongs to
    // dig.
    EXPECT_FALSE(everyApp.app);
    EXPECT_EQ(everyApp.remote, tolva::RemoteMatcher::ip("9.9.9.9"));
    EXPECT_EQ(everyApp.action, Action::deny);

    EXPECT_TRUE(HostMenu::rules(HostMenu::Entry::denyHost, {}, now).empty());
    // Of several selected rows the globe takes the first; an empty selection gives nothing.
    EXPECT_EQ(HostMenu::globeSelection(hosts), hosts[0].key);
    EXPECT_FALSE(HostMenu::globeSelection({}));
}

TEST(HistoryQuestion, SummaryCountsEveryAppWhileTheCardListsEight) {
    tolva::HistoryAnswer answer;
    EXPECT_EQ(HistoryQuestion::summaryText(answer), "Nothing in the last 7 days matches.");
    // Amounts are worded in decimal units, so 1,500,000 bytes read as 1.5 MB, and the received
    // amount left at zero reads as "Zero bytes".
    answer.apps.push_back({.appKey = "system:curl", .sent = 1'500'000});
    answer.totalSent = 1'500'000;
    EXPECT_EQ(HistoryQuestion::summaryText(answer), "1 app matches: 1.5 MB sent, Zero bytes received.");
    // Adds eleven apps that sent nothing, which makes twelve: the count and its verb change while
    // the total stays.
    for (int index = 1; index < 12; ++index) answer.apps.push_back({.appKey = "system:app" + std::to_string(index)});
    EXPECT_EQ(HistoryQuestion::summaryText(answer), "12 apps match: 1.5 MB sent, Zero bytes received.");
    const auto lines = HistoryQuestion::appLines(answer, {});
    // Twelve apps give eight lines, so the last four are counted in the summary but not listed.
    // The assertion also guards the access to the first line.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], (HistoryQuestion::AppLine{.name = "system:curl", .sent = "1.5 MB", .received = "Zero bytes"}));
}

}  // namespace
}  // namespace sentora
