#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "rulelist/RuleDedupe.h"
#include "rulelist/RuleFile.h"

namespace tolva {
namespace {

// Draws rules over every matcher, lifetime, option, schedule, section name and odd program path
// that the file format carries.
class RuleDraw {
public:
    explicit RuleDraw(unsigned seed) : random_(seed) {}

    Rule next() {
        Rule rule;
        rule.id = UUID::random();
        rule.app = pick(apps());
        rule.remote = pick(remotes());
        rule.port = pick(std::vector<std::optional<PortRange>>{std::nullopt, PortRange{443, 443}, PortRange{3478, 3481},
                                                               PortRange{1, 65535}});
        rule.proto = pick(std::vector{NetProto::tcp, NetProto::udp, NetProto::any});
        rule.direction = pick(std::vector{Direction::outbound, Direction::inbound, Direction::both});
        rule.action = pick(std::vector{Action::allow, Action::deny});
        rule.lifetime = pick(std::vector{Lifetime::once(), Lifetime::untilAppQuits(4242), Lifetime::untilRestart(),
                                         Lifetime::forever()});
        rule.enabled = pick(std::vector{true, false});
        rule.createdAt = Date{1'600'000'000};
        rule.note = pick(std::vector<std::optional<std::string>>{
            std::nullopt, "", "plain", R"(with "quotes" and \ back\)", "ünïcödé ✓", "# not a comment", "a -> b"});
        rule.profile = pick(names());
        rule.group = pick(names());
        rule.schedule = pick(
            std::vector<std::optional<RuleSchedule>>{std::nullopt, RuleSchedule::night, RuleSchedule{60, 120, {2, 3}}});
        rule.quickFlag = pick(std::vector<std::optional<bool>>{std::nullopt, true, false});
        return rule;
    }

private:
    template <class T>
    T pick(const std::vector<T>& choices) {
        return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random_)];
    }

    static std::vector<std::optional<AppIdentity>> apps() {
        const auto unsignedApp = [](std::string path) {
            return AppIdentity{std::nullopt, std::nullopt, std::move(path), false, false};
        };
        return {
            std::nullopt,
            AppIdentity{"org.mozilla.firefox", "ABCDE12345", "/usr/lib/firefox/firefox", false, false},
            AppIdentity{"com.example.Tool.helper", "Z9Y8X7W6V5", "/opt/Tool/tool helper", false, false},
            AppIdentity{"curl", std::nullopt, "/usr/bin/curl", true, false},
            unsignedApp("/opt/My Tools/bin/sync tool"),
            unsignedApp(R"(/home/ana/bin/qu"ote\s)"),
            unsignedApp("/usr/local/bin/çà va"),
            unsignedApp("/srv/tabs\there"),
            unsignedApp("/opt/c#/tool - x"),
            unsignedApp(""),
        };
    }

    static std::vector<RemoteMatcher> remotes() {
        return {RemoteMatcher::any(),
                RemoteMatcher::host("example.com"),
                RemoteMatcher::host("bücher.example"),
                RemoteMatcher::host("_srv.a-b.example"),
                RemoteMatcher::domain("ads.example"),
                RemoteMatcher::ip("192.0.2.7"),
                RemoteMatcher::ip("2001:db8::1"),
                RemoteMatcher::cidr("10.0.0.0/8"),
                RemoteMatcher::cidr("2001:db8::/32")};
    }

    static std::vector<std::optional<std::string>> names() {
        return {std::nullopt, "Home", "Work ]x[", R"(Q"uote\)", "*", "", " spaced ", "Café"};
    }

    std::mt19937 random_;
};

// What the file keeps of a rule: no identifier, creation time or schedule; quick only when set;
// a note only when not empty; lifetimes as forever or until restart.
Rule asReadBack(Rule rule, const Rule& read) {
    rule.id = read.id;
    rule.createdAt = read.createdAt;
    rule.schedule.reset();
    if (rule.app) rule.app = read.app;  // compared by app key below
    if (rule.quickFlag != true) rule.quickFlag.reset();
    if (rule.note && rule.note->empty()) rule.note.reset();
    switch (rule.lifetime.kind()) {
        case Lifetime::Kind::once:
        case Lifetime::Kind::forever: rule.lifetime = Lifetime::forever(); break;
        case Lifetime::Kind::untilAppQuits:
        case Lifetime::Kind::untilRestart: rule.lifetime = Lifetime::untilRestart(); break;
    }
    return rule;
}

TEST(RuleFileRoundTrip, ExportedRulesReadBackWithEverythingTheFileKeeps) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        RuleDraw draw(seed);
        std::vector<Rule> rules;
        for (int i = 0; i < 400; ++i) rules.push_back(draw.next());

        const std::string text = RuleFile::exportRules(rules, Date{1'700'000'000});
        const auto result = RuleFile::parse(
            text, [](const auto&, const auto&) { return std::optional<AppIdentity>(); }, Date{1'800'000'000});
        ASSERT_TRUE(result.issues.empty())
            << "seed " << seed << " line " << result.issues[0].line << ": " << result.issues[0].message;
        ASSERT_EQ(result.rules.size(), rules.size()) << seed;
        for (std::size_t i = 0; i < rules.size(); ++i) {
            const Rule& read = result.rules[i];
            EXPECT_EQ(read, asReadBack(rules[i], read)) << "seed " << seed << " rule " << i;
            EXPECT_EQ(read.app.has_value(), rules[i].app.has_value());
            if (read.app && rules[i].app) {
                EXPECT_EQ(read.app->appKey(), rules[i].app->appKey()) << i;
            }
        }
    }
}

// Whatever a hand-written file gives, its export gives again: the same rules under the same
// duplicate keys, so importing one's own export finds every rule already present.
TEST(RuleFileRoundTrip, RulesReadFromAFileSurviveTheirExport) {
    const char* text =
        "deny * -> 10.0.0.0/32\n"
        "deny * -> 2001:DB8::1/128\n"
        "allow * -> 10.1.2.3/24 port 443\n"
        "deny * -> *.Example.COM..\n"
        "deny * -> Tracker.Example.\n"
        "deny * -> [::1]\n"
        "deny * -> .com.\n"
        "deny * -> api..co3.\n";
    const RuleFile::AppResolver knowsNothing = [](const auto&, const auto&) { return std::optional<AppIdentity>(); };
    const auto imported = RuleFile::parse(text, knowsNothing, Date{1'700'000'000});
    ASSERT_EQ(imported.rules.size(), 6u);
    EXPECT_EQ(imported.issues.size(), 2u);

    const auto again =
        RuleFile::parse(RuleFile::exportRules(imported.rules, Date{1'700'000'000}), knowsNothing, Date{1'700'000'000});
    EXPECT_TRUE(again.issues.empty());
    ASSERT_EQ(again.rules.size(), imported.rules.size());
    for (std::size_t i = 0; i < again.rules.size(); ++i) {
        EXPECT_EQ(again.rules[i].remote, imported.rules[i].remote) << i;
        EXPECT_EQ(RuleDedupe::key(again.rules[i]), RuleDedupe::key(imported.rules[i])) << i;
        EXPECT_TRUE(RuleDedupe::isDuplicate(again.rules[i], imported.rules)) << i;
    }
}

}  // namespace
}  // namespace tolva
