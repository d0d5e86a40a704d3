/*
 * Covers the rule list: who made a rule, the texts and sort keys of its row, the usage wording,
 * and how rows are ordered and grouped. A row is built once from a rule plus its hits, last use
 * and resolved name, and precedes compares two such rows. Sorting relies on precedes, and grouping
 * returns the sorted rows in one section per origin. That makes precedes the critical piece: it
 * must stay a strict weak order under every sort, which the last test checks by brute force.
 */
#include <gtest/gtest.h>

#include <random>

#include "wording/RuleListSort.h"
#include "wording/RuleOrigin.h"
#include "wording/RuleRow.h"
#include "wording/RuleUsageText.h"

namespace tolva {
namespace {

// The path is the only identity given, so the names expected in the tests can come from nowhere
// else.
AppIdentity appAt(std::string path) { return AppIdentity{std::nullopt, std::nullopt, std::move(path), false, false}; }

// Fields not set here keep the defaults of Rule; the plain row further down shows how those read.
Rule rule(RemoteMatcher remote, double created = 0) {
    Rule made;
    made.remote = std::move(remote);
    made.createdAt = Date{created};
    return made;
}

TEST(RuleOrigin, FromTheGroupNameExactly) {
    // The group name is the sole evidence of origin. A different case or a missing hyphen makes
    // the rule the user's own, so renaming one of these groups would move its existing rules to
    // another section.
    const std::pair<std::optional<std::string>, RuleOrigin> cases[] = {
        {"Autopilot", RuleOrigin::autopilot}, {"autopilot", RuleOrigin::yours}, {"Assistant", RuleOrigin::assistant},
        {"Built-in", RuleOrigin::builtIn},    {"Built in", RuleOrigin::yours},  {std::nullopt, RuleOrigin::yours},
    };
    for (const auto& [group, origin] : cases) {
        Rule r;
        r.group = group;
        EXPECT_EQ(ruleOrigin(r), origin) << group.value_or("none");
    }
    EXPECT_EQ(chip(RuleOrigin::builtIn), "Built-in");
    EXPECT_EQ(detail(RuleOrigin::builtIn), "Built in");
    EXPECT_EQ(chip(RuleOrigin::autopilot), "Vigila Pilot");
    EXPECT_EQ(detail(RuleOrigin::assistant), "Made by the Assistant");
    // 3 is the last valid raw value; anything unrecognised gives no origin instead of a default.
    EXPECT_EQ(ruleOriginFromRawValue(3), RuleOrigin::builtIn);
    EXPECT_EQ(ruleOriginFromRawValue(4), std::nullopt);
}

TEST(RuleRow, TextsAndSortKeys) {
    struct Case {
        Rule rule;
        std::string app, remote, port;
        std::int64_t portSort;
    };
    // The rule is taken by value, so the one passed in stays as it was.
    const auto with = [](Rule r, NetProto proto, std::optional<PortRange> port) {
        r.proto = proto;
        r.port = port;
        return r;
    };
    Rule firefox = rule(RemoteMatcher::host("Example.com"));
    firefox.app = appAt("/usr/lib/firefox/firefox");
    // A rule without a port sorts as 70000, above the highest port 65535, and so lands after every
    // real one. A range sorts by its lower end, 3478 for 3478–3481. A range with equal ends prints
    // as one number, while 0–65535 is still printed as a range and not as "any".
    const Case cases[] = {
        {with(firefox, NetProto::tcp, std::nullopt), "firefox", "Example.com", "TCP any", 70000},
        {with(rule(RemoteMatcher::any()), NetProto::any, std::nullopt), "Any app", "Any server", "Any", 70000},
        {with(rule(RemoteMatcher::domain("example.org")), NetProto::udp, PortRange{3478, 3481}), "Any app",
         "*.example.org", "UDP 3478–3481", 3478},
        {with(rule(RemoteMatcher::cidr("10.0.0.0/8")), NetProto::any, PortRange{443, 443}), "Any app", "10.0.0.0/8",
         "443", 443},
        {with(rule(RemoteMatcher::ip("2001:db8::1")), NetProto::udp, PortRange{0, 65535}), "Any app", "2001:db8::1",
         "UDP 0–65535", 0},
        {with(rule(RemoteMatcher::host("")), NetProto::tcp, PortRange{10000, 10000}), "Any app", "", "TCP 10000",
         10000},
    };
    for (const auto& c : cases) {
        const RuleRow row(c.rule, 0, std::nullopt, std::nullopt);
        EXPECT_EQ(row.appText, c.app) << c.remote;
        EXPECT_EQ(row.remoteText, c.remote);
        EXPECT_EQ(row.portText, c.port);
        EXPECT_EQ(row.portSort, c.portSort) << c.port;
    }

    // Each field gets a value that differs from the default, so a text read from the wrong field
    // would show up.
    Rule full = rule(RemoteMatcher::host("a.com"), 500);
    full.action = Action::allow;
    full.direction = Direction::both;
    full.lifetime = Lifetime::untilAppQuits(42);
    full.profile = "Office";
    full.group = "Autopilot";
    full.note = "note";
    full.setQuick(true);
    const RuleRow row(full, 7, Date{900}, std::string("edge.a.com"));
    EXPECT_EQ(row.id(), full.id);
    EXPECT_EQ(row.actionText, "Allow");
    EXPECT_EQ(row.dnsText, "edge.a.com");
    // The leading digit keeps rows with a name ahead of those without: "0edge.a.com" sorts before
    // "1", whatever the name begins with.
    EXPECT_EQ(row.dnsSort, "0edge.a.com");
    EXPECT_EQ(row.directionText, "both");
    EXPECT_EQ(row.lifetimeText, "Until quit");
    EXPECT_EQ(row.profileText, "Office");
    EXPECT_EQ(row.groupText, "Autopilot");
    EXPECT_EQ(row.noteText, "note");
    EXPECT_EQ(row.hits, 7);
    EXPECT_EQ(row.lastUsedSort, Date{900});
    EXPECT_EQ(row.created, Date{500});
    EXPECT_EQ(row.quickText, "quick");
    EXPECT_EQ(row.quickSort, 0);

    // The counterpart with nothing set: it fixes the placeholders and the defaults, such as "—"
    // for a missing name and "All" for no profile.
    const RuleRow plain(rule(RemoteMatcher::any()), 0, std::nullopt, std::nullopt);
    EXPECT_EQ(plain.actionText, "Deny");
    EXPECT_EQ(plain.dnsText, "—");
    EXPECT_EQ(plain.dnsSort, "1");
    EXPECT_EQ(plain.directionText, "outbound");
    EXPECT_EQ(plain.lifetimeText, "Forever");
    EXPECT_EQ(plain.profileText, "All");
    EXPECT_EQ(plain.groupText, "");
    EXPECT_EQ(plain.noteText, "");
    // A rule never used gets a date far in the past, before 1938, so comparing dates needs no
    // special case and places it as the least recent.
    EXPECT_LT(plain.lastUsedSort, Date{-1e9});
    EXPECT_EQ(plain.quickText, "");
    EXPECT_EQ(plain.quickSort, 1);
    // The first element spells out std::pair so that the list's type can be deduced; the braces
    // after it convert to that type.
    for (const auto& [lifetime, text] :
         {std::pair{Lifetime::once(), "Once"}, {Lifetime::untilRestart(), "Until restart"}}) {
        Rule r = rule(RemoteMatcher::any());
        r.lifetime = lifetime;
        EXPECT_EQ(RuleRow(r, 0, std::nullopt, std::nullopt).lifetimeText, text);
    }
}

// Names are kept in the ASCII form the filter matches and read in the script they were typed in.
TEST(RuleRow, NamesReadInTheirOwnScript) {
    EXPECT_EQ(RuleRow(rule(RemoteMatcher::host("xn--bcher-kva.de")), 0, std::nullopt, std::nullopt).remoteText,
              "bücher.de");
    // The "*." is put in front of the decoded name and is not part of what gets decoded.
    EXPECT_EQ(RuleRow(rule(RemoteMatcher::domain("xn--bcher-kva.de")), 0, std::nullopt, std::nullopt).remoteText,
              "*.bücher.de");
    EXPECT_EQ(RuleRow(rule(RemoteMatcher::ip("192.0.2.1")), 0, std::nullopt, "xn--bcher-kva.de").dnsText,
              "xn--bcher-kva.de");  // a name the resolver saw is shown as it came
}

// Zero and one have sentences of their own; other counts, negative ones included, take the plural
// form. The locale affects the digit grouping but not the language.
TEST(RuleUsageText, CountsInTheLocale) {
    EXPECT_EQ(RuleUsageText::text(0, Locale("en")), "Not used");
    EXPECT_EQ(RuleUsageText::text(1, Locale("en")), "Used once");
    EXPECT_EQ(RuleUsageText::text(2, Locale("en")), "Used 2 times");
    EXPECT_EQ(RuleUsageText::text(1234567, Locale("en")), "Used 1,234,567 times");
    EXPECT_EQ(RuleUsageText::text(1234567, Locale("de")), "Used 1.234.567 times");
    EXPECT_EQ(RuleUsageText::text(-3, Locale("en")), "Used -3 times");
}

// Reduces rows to one readable text each, so an expected order can be written as a list of names.
std::vector<std::string> remotes(const std::vector<RuleRow>& rows) {
    std::vector<std::string> texts;
    for (const auto& row : rows) texts.push_back(row.remoteText);
    return texts;
}

TEST(RuleListSort, OrdersAndTieBreaks) {
    const Locale english("en");
    // The remote doubles as the row's label, since the expected orders are read back through it.
    const auto row = [](std::string remote, double created, std::int64_t hits, std::optional<Date> lastUsed,
                        std::optional<std::string> appPath = std::nullopt) {
        Rule r = rule(RemoteMatcher::host(std::move(remote)), created);
        if (appPath) r.app = appAt(*appPath);
        return RuleRow(r, hits, lastUsed, std::nullopt);
    };
    const std::vector<RuleRow> rows = {
        row("never-old", 1, 0, std::nullopt), row("never-new", 2, 0, std::nullopt), row("used-late", 0, 3, Date{50}),
        row("used-early", 3, 9, Date{40}),    row("same-use-new", 5, 3, Date{40}),
    };
    // Last use decides first: 50, then the two at 40, then the unused. Ties go to the newer rule,
    // so the one created at 5 comes before the one created at 3.
    EXPECT_EQ(remotes(sorted(RuleListSort::recentlyUsed, rows, english)),
              (std::vector<std::string>{"used-late", "same-use-new", "used-early", "never-new", "never-old"}));
    // Two rows have 3 hits. The one created at 5 wins although the other was used more recently,
    // so creation breaks the tie here, not last use.
    EXPECT_EQ(remotes(sorted(RuleListSort::mostUsed, rows, english)),
              (std::vector<std::string>{"used-early", "same-use-new", "used-late", "never-new", "never-old"}));
    EXPECT_EQ(remotes(sorted(RuleListSort::newest, rows, english)),
              (std::vector<std::string>{"same-use-new", "used-early", "never-new", "never-old", "used-late"}));

    // By friendly app name (not the display name), then destination ignoring case, then newest.
    const std::vector<RuleRow> apps = {
        row("Cloud.example", 1, 0, std::nullopt, "/usr/bin/Beta"),
        row("b.example", 1, 0, std::nullopt, "/opt/com.vendor.Alpha"),
        row("alpha.example", 1, 0, std::nullopt, "/usr/bin/Beta"),
        row("same.example", 1, 0, std::nullopt, "/usr/bin/Beta"),
        row("same.example", 2, 0, std::nullopt, "/usr/bin/Beta"),
        row("z.example", 1, 0, std::nullopt),
    };
    // The names compared are "Alpha", taken from the end of com.vendor.Alpha, then "Any app" for
    // the row without an app, then "Beta". Within Beta, "alpha" precedes "Cloud" only because case
    // is ignored; by bytes the capital would come first.
    const auto byApp = sorted(RuleListSort::app, apps, english);
    EXPECT_EQ(remotes(byApp), (std::vector<std::string>{"b.example", "z.example", "alpha.example", "Cloud.example",
                                                        "same.example", "same.example"}));
    // Both same.example rows tie on app and destination, so the newer one has to be first of the
    // two.
    EXPECT_EQ(byApp[4].created, Date{2});
    EXPECT_TRUE(precedes(RuleListSort::app, apps[2], apps[0], english));
    EXPECT_FALSE(precedes(RuleListSort::app, apps[0], apps[2], english));
    EXPECT_EQ(title(RuleListSort::app), "App");
    EXPECT_EQ(fromRawValue<RuleListSort>("mostUsed"), RuleListSort::mostUsed);
}

TEST(RuleListSort, AppOrderFollowsTheLocale) {
    const auto of = [](std::string name) {
        Rule r = rule(RemoteMatcher::host(name));
        // The name goes into both the path, which drives the order, and the host, which is what
        // the result is read from.
        r.app = appAt("/usr/bin/" + name);
        return RuleRow(r, 0, std::nullopt, std::nullopt);
    };
    const std::vector<RuleRow> rows = {of("Zebra"), of("Ökning"), of("Oda")};
    // German sorts Ö as a kind of O, so "Oda" and "Ökning" are decided by d and k. Swedish has Ö
    // as a letter of its own after Z. A plain byte comparison could not give both results.
    EXPECT_EQ(remotes(sorted(RuleListSort::app, rows, Locale("de"))),
              (std::vector<std::string>{"Oda", "Ökning", "Zebra"}));
    EXPECT_EQ(remotes(sorted(RuleListSort::app, rows, Locale("sv"))),
              (std::vector<std::string>{"Oda", "Zebra", "Ökning"}));
}

TEST(RuleListSort, GroupedBySourceInSortedOrder) {
    const auto in = [](std::optional<std::string> group, double created) {
        // Yields labels such as "Work4" and "mine2". The group has to be read here, before the
        // next line moves it away.
        Rule r = rule(RemoteMatcher::host(group.value_or("mine") + std::to_string(static_cast<int>(created))), created);
        r.group = std::move(group);
        return RuleRow(r, 0, std::nullopt, std::nullopt);
    };
    const std::vector<RuleRow> rows = {in("Built-in", 1), in(std::nullopt, 2), in("Autopilot", 3), in("Work", 4)};
    const auto sections = grouped(RuleListSort::newest, rows, Locale("en"));
    // "Work" is no known origin, so it joins the ungrouped rule under the user's own, newest
    // first. Sections follow the order of origins rather than that of the rows, and the assistant
    // has none because empty sections are left out.
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].origin, RuleOrigin::yours);
    EXPECT_EQ(remotes(sections[0].rows), (std::vector<std::string>{"Work4", "mine2"}));
    EXPECT_EQ(sections[1].origin, RuleOrigin::autopilot);
    EXPECT_EQ(sections[2].origin, RuleOrigin::builtIn);
    EXPECT_EQ(grouped(RuleListSort::app, {rows[1], rows[3]}, Locale("en")).size(), 1u);
    EXPECT_TRUE(grouped(RuleListSort::app, {}, Locale("en")).empty());
}

// Random rows with many ties: every order must be irreflexive, asymmetric and transitive, with
// transitive incomparability, or sorting is undefined.
TEST(RuleListSort, EveryOrderIsAStrictWeakOrder) {
    // A fixed seed lets a failure be repeated. The order in which function arguments are evaluated
    // is up to the compiler, though, so another compiler may draw different rows.
    std::mt19937 random(20);
    // Chosen to collide: names that differ by case or accent, a reverse-domain name that also ends
    // in Mail, and a file called "any app" beside rows that have no app.
    const std::vector<std::optional<std::string>> apps = {std::nullopt,    "/usr/bin/mail",   "/usr/bin/Mail",
                                                          "/usr/bin/Mäil", "/opt/com.x.Mail", "/usr/bin/any app"};
    const std::vector<std::string> hosts = {"a.com", "A.com", "b.com", "ä.com", "", "B.COM"};
    std::vector<RuleRow> rows;
    for (int i = 0; i < 40; ++i) {
        Rule r = rule(RemoteMatcher::host(hosts[random() % hosts.size()]), static_cast<double>(random() % 4));
        if (const auto& path = apps[random() % apps.size()]) r.app = appAt(*path);
        // Drawn once and stored because it is used twice below: zero stands for never used, other
        // values are the date.
        const auto used = random() % 4;
        rows.emplace_back(r, static_cast<std::int64_t>(random() % 3),
                          used == 0 ? std::nullopt : std::optional<Date>(Date{static_cast<double>(used)}),
                          std::nullopt);
    }
    const Locale english("en");
    for (const auto sort : allCases<RuleListSort>()) {
        const std::size_t n = rows.size();
        // Caches all 40 × 40 answers, so the 64000 triples checked below read a table instead of
        // repeating locale-aware comparisons.
        std::vector<std::vector<bool>> before(n, std::vector<bool>(n));
        for (std::size_t a = 0; a < n; ++a) {
            for (std::size_t b = 0; b < n; ++b) before[a][b] = precedes(sort, rows[a], rows[b], english);
        }
        for (std::size_t a = 0; a < n; ++a) {
            // ASSERT rather than EXPECT, as one broken rule could otherwise report thousands of
            // triples.
            ASSERT_FALSE(before[a][a]) << rawValue(sort);
            for (std::size_t b = 0; b < n; ++b) {
                ASSERT_FALSE(before[a][b] && before[b][a]) << rawValue(sort);
                // Neither row comes before the other, which is what sorting treats as equal.
                const bool tiedAB = !before[a][b] && !before[b][a];
                for (std::size_t c = 0; c < n; ++c) {
                    ASSERT_FALSE(before[a][b] && before[b][c] && !before[a][c]) << rawValue(sort);
                    const bool tiedBC = !before[b][c] && !before[c][b];
                    // If a ties with b and b with c, then a must tie with c. A comparison that
                    // skips a key when one side lacks it typically breaks this rule while passing
                    // the others.
                    ASSERT_FALSE(tiedAB && tiedBC && (before[a][c] || before[c][a])) << rawValue(sort);
                }
            }
        }
        const auto ordered = sorted(sort, rows, english);
        for (std::size_t i = 1; i < ordered.size(); ++i) {
            // Asks that the later row not precede the earlier one, instead of requiring the
            // reverse, because equal neighbours are allowed. Neighbours are enough once the order
            // is known to be a strict weak one.
            EXPECT_FALSE(precedes(sort, ordered[i], ordered[i - 1], english)) << rawValue(sort) << " at " << i;
        }
    }
}

}  // namespace
}  // namespace tolva
