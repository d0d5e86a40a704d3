/*
 * Checks that rules exported as text and parsed again come back the same, as far as the text keeps
 * them. Two seeded generators supply the rules: one picks from fixed lists of ordinary and awkward
 * values, the other joins fragments that could break quoting or line structure. Both feed
 * expectExportReadsBack, which exports, parses and compares each rule with the reduced form that
 * asReadBack predicts. Two more tests start elsewhere: one from hand-written text that is parsed,
 * exported and parsed again, the other from rules that the export must refuse with an exact
 * message.
 */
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
    // The seed fixes the picks but not the identifiers, which come from UUID::random(). Another
    // standard library may also turn the same seed into other picks, since the standard leaves the
    // distribution's algorithm open.
    explicit RuleDraw(unsigned seed) : random_(seed) {}

    // Each pick advances random_, so adding, removing or moving one changes the rules that a given
    // seed produces from there on.
    Rule next() {
        Rule rule;
        rule.id = UUID::random();
        rule.app = pick(apps());
        rule.remote = pick(remotes());
        // The element type is spelled out because std::nullopt and a PortRange share no type that
        // the vector could deduce.
        rule.port = pick(std::vector<std::optional<PortRange>>{std::nullopt, PortRange{443, 443}, PortRange{3478, 3481},
                                                               PortRange{1, 65535}});
        rule.proto = pick(std::vector{NetProto::tcp, NetProto::udp, NetProto::any});
        rule.direction = pick(std::vector{Direction::outbound, Direction::inbound, Direction::both});
        rule.action = pick(std::vector{Action::allow, Action::deny});
        // The process number 4242 does not come back: asReadBack expects an until-restart lifetime
        // in its place.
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
    // `choices` must not be empty, or size() - 1 wraps round and the index falls outside. The
    // value is returned by copy because callers pass temporaries, and because a std::vector<bool>
    // holds no real bool to refer to.
    template <class T>
    T pick(const std::vector<T>& choices) {
        return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random_)];
    }

    static std::vector<std::optional<AppIdentity>> apps() {
        // With no signing identifier, the path is all that tells these programs apart, so
        // expectExportReadsBack compares it exactly.
        const auto unsignedApp = [](std::string path) {
            return AppIdentity{std::nullopt, std::nullopt, std::move(path), false, false};
        };
        // The literals differ in kind: "/srv/tabs\there" contains a real tab, while the raw string
        // with the quote contains a real backslash. Other paths hold spaces, "#" and " - ", which
        // must be read as part of the path.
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

    // Serves both profile and group. An absent name and an empty one are separate choices, and
    // asReadBack changes neither, so the file must keep them apart and must also keep the outer
    // spaces of " spaced ".
    static std::vector<std::optional<std::string>> names() {
        return {std::nullopt, "Home", "Work ]x[", R"(Q"uote\)", "*", "", " spaced ", "Café"};
    }

    std::mt19937 random_;
};

// What the file keeps of a rule: no identifier, creation time or schedule; quick only when set;
// a note only when not empty; lifetimes as forever or until restart.
Rule asReadBack(Rule rule, const Rule& read) {
    // Copying what the file cannot know from the parsed rule lets the caller compare whole rules
    // with one ==, so a field added to that comparison is checked here without further work.
    rule.id = read.id;
    rule.createdAt = read.createdAt;
    rule.schedule.reset();
    // If the parsed rule lost its app, this empties the expected one too and the rules still
    // compare equal; the has_value check in expectExportReadsBack catches that. An app that
    // appears from nowhere fails the comparison itself, as the guard then leaves the expected app
    // empty.
    if (rule.app) rule.app = read.app;  // compared by app key below
    // Both false and absent are expected back as absent; only true has a written form.
    if (rule.quickFlag != true) rule.quickFlag.reset();
    if (rule.note && rule.note->empty()) rule.note.reset();
    // Four lifetimes shrink to two. For example, untilAppQuits(4242) is expected as untilRestart,
    // and once as forever.
    switch (rule.lifetime.kind()) {
        case Lifetime::Kind::once:
        case Lifetime::Kind::forever: rule.lifetime = Lifetime::forever(); break;
        case Lifetime::Kind::untilAppQuits:
        case Lifetime::Kind::untilRestart: rule.lifetime = Lifetime::untilRestart(); break;
    }
    return rule;
}

// Exports `rules` and reads them back: every rule again, with everything the file keeps, its
// app's key and an unsigned program's very path.
void expectExportReadsBack(const std::vector<Rule>& rules) {
    const auto text = RuleFile::exportRules(rules, Date{1'700'000'000});
    ASSERT_TRUE(text) << text.error().message;
    // The resolver finds no app, so whatever identity comes back was read from the text alone. The
    // parse date differs from the export date and from the rules' own creation dates.
    const auto result = RuleFile::parse(
        *text, [](const auto&, const auto&) { return std::optional<AppIdentity>(); }, Date{1'800'000'000});
    // The message may index issues[0] because it is evaluated only when the list is not empty.
    ASSERT_TRUE(result.issues.empty()) << "line " << result.issues[0].line << ": " << result.issues[0].message;
    // Must stop here on a mismatch, since the loop pairs the two lists by position. A parser that
    // merged or reordered equal rules would fail too.
    ASSERT_EQ(result.rules.size(), rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const Rule& read = result.rules[i];
        EXPECT_EQ(read, asReadBack(rules[i], read)) << "rule " << i;
        ASSERT_EQ(read.app.has_value(), rules[i].app.has_value()) << i;
        if (read.app) {
            EXPECT_EQ(read.app->appKey(), rules[i].app->appKey()) << i;
            // A signed app is matched by its key alone, so its path may differ after reading; an
            // unsigned one must return the same path byte for byte.
            if (!rules[i].app->signingID) {
                EXPECT_EQ(read.app->path, rules[i].app->path) << i;
            }
        }
    }
}

TEST(RuleFileRoundTrip, ExportedRulesReadBackWithEverythingTheFileKeeps) {
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        RuleDraw draw(seed);
        std::vector<Rule> rules;
        for (int i = 0; i < 400; ++i) rules.push_back(draw.next());
        expectExportReadsBack(rules);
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

    // The first parse may change a spelling, but the second must not: whatever form the first one
    // chose has to survive being written and read.
    const auto again = RuleFile::parse(RuleFile::exportRules(imported.rules, Date{1'700'000'000}).value(), knowsNothing,
                                       Date{1'700'000'000});
    EXPECT_TRUE(again.issues.empty());
    ASSERT_EQ(again.rules.size(), imported.rules.size());
    for (std::size_t i = 0; i < again.rules.size(); ++i) {
        EXPECT_EQ(again.rules[i].remote, imported.rules[i].remote) << i;
        EXPECT_EQ(RuleDedupe::key(again.rules[i]), RuleDedupe::key(imported.rules[i])) << i;
        // Looks through the whole imported list, as an import would, where the line above compares
        // only the rule at the same position.
        EXPECT_TRUE(RuleDedupe::isDuplicate(again.rules[i], imported.rules)) << i;
    }
}

// Texts made of what could end a quote, an identity or a line, or turn one rule into another.
class HostileDraw {
public:
    explicit HostileDraw(unsigned seed) : random_(seed) {}

    // Any text; `spaced` false leaves out every white-space character.
    std::string text(bool spaced = true) {
        // Each piece is whole UTF-8 text, so any joining of them stays valid and the export has no
        // reason to refuse it. R"(\n)" is a backslash and an "n", which must not come back as a
        // line break. The NUL needs std::string(1, '\0'), as a plain literal would end before it.
        static const std::vector<std::string> pieces{
            "a", "Z", "7", "ü", "中", "✓", R"(\n)", R"(\u{41})",          "\\",   "\"",   ">",      "<",     "->", "→",
            "#", "[", "]", "*", "/",  ":", "allow", std::string(1, '\0'), "\x1B", "\x7F", "\u009F", "\uFEFF"};
        // The last entry is a complete rule. After a "\n" piece it would become a line of its own
        // if the export left the break unescaped.
        static const std::vector<std::string> spaces{" ",      "\t",     "\n",     "\r",     "\v",          "\f",
                                                     "\u2028", "\u2029", "\u0085", "\u00A0", "allow * -> *"};
        std::string result;
        const auto length = draw(0, 8);
        for (std::size_t i = 0; i < length; ++i) {
            // About one piece in four is white space when `spaced` is true; otherwise the first
            // list alone is used.
            result +=
                spaced && draw(0, 3) == 0 ? spaces[draw(0, spaces.size() - 1)] : pieces[draw(0, pieces.size() - 1)];
        }
        return result;
    }

    // A valid host name of letters from several scripts, digits, "-" and "_".
    std::string hostName() {
        static const std::vector<std::string> letters{"a", "q", "ü", "я", "中", "ß", "ا", "1", "-", "_"};
        std::string name;
        const auto labels = draw(1, 3);
        for (std::size_t label = 0; label < labels; ++label) {
            if (label > 0) name += ".";
            // The leading "x" keeps a label from being empty, starting with "-" or consisting of
            // digits alone, so the name cannot be taken for an IPv4 address.
            name += "x";
            // The length is drawn once, in the initialiser, giving labels of one to six
            // characters.
            for (std::size_t i = draw(0, 5); i > 0; --i) name += letters[draw(0, letters.size() - 1)];
        }
        return name;
    }

    Rule rule() {
        Rule rule;
        rule.id = UUID::random();
        rule.createdAt = Date{1'600'000'000};
        rule.action = draw(0, 1) == 0 ? Action::deny : Action::allow;
        switch (draw(0, 3)) {
            case 0: break;
            case 1: rule.app = AppIdentity{std::nullopt, std::nullopt, "/" + text(), false, false}; break;
            // Signing identifiers are drawn without white space because the export refuses those
            // that contain it, as the last test shows; paths may hold any piece.
            case 2: rule.app = AppIdentity{"org." + text(false), "ABCDE12345", "/opt/" + text(), false, false}; break;
            // The "x" keeps the identifier from being empty when text() draws no pieces.
            default: rule.app = AppIdentity{text(false) + "x", "flatpak", "/app/" + text(), false, false};
        }
        rule.remote = draw(0, 1) == 0 ? RemoteMatcher::host(hostName()) : RemoteMatcher::domain(hostName());
        if (draw(0, 1) == 0) rule.note = text();
        if (draw(0, 1) == 0) rule.profile = text();
        if (draw(0, 1) == 0) rule.group = text();
        return rule;
    }

private:
    // Both ends are included, so an index into a list needs size() - 1 as its upper end.
    std::size_t draw(std::size_t low, std::size_t high) {
        return std::uniform_int_distribution<std::size_t>(low, high)(random_);
    }

    std::mt19937 random_;
};

TEST(RuleFileRoundTrip, HostileTextsInEveryFieldReadBackAsTheSameRules) {
    for (const unsigned seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        HostileDraw draw(seed);
        std::vector<Rule> rules;
        for (int i = 0; i < 400; ++i) rules.push_back(draw.rule());
        expectExportReadsBack(rules);
    }
}

// A rule that would read back as another, or not at all, refuses the export with a sentence that
// names it, its texts shown with their escapes so that the sentence stays on one line.
TEST(RuleFileRoundTrip, RulesNoFileCanHoldRefuseTheExport) {
    const auto ruleTo = [](RemoteMatcher remote) {
        Rule rule;
        rule.remote = std::move(remote);
        return rule;
    };
    // Takes the team first, while AppIdentity takes the signing identifier first.
    const auto signedRule = [&](std::string team, std::string signingID) {
        Rule rule = ruleTo(RemoteMatcher::host("a.example"));
        rule.app = AppIdentity{std::move(signingID), std::move(team), "/opt/tool", false, false};
        return rule;
    };
    Rule badNote = ruleTo(RemoteMatcher::host("a.example"));
    badNote.note = "caf\xE9";
    Rule badGroup = ruleTo(RemoteMatcher::any());
    badGroup.group = "\xFF";
    Rule badPath = ruleTo(RemoteMatcher::any());
    // The escape ends at C0, since "x" is no hexadecimal digit. That byte cannot occur in UTF-8,
    // and the message shows U+FFFD for it.
    badPath.app = AppIdentity{std::nullopt, std::nullopt, "/opt/\xC0x", false, false};

    // Several remotes would change kind if written as they stand: host "*" would read as any
    // remote, host "*.ads.example" as a domain, and cidr "tracker.example" as a host. The first
    // would even add a second line that allows everything.
    const std::pair<Rule, const char*> cases[] = {
        {ruleTo(RemoteMatcher::host("evil.example\nallow * -> *")),
         "Can't export a rule for any app: “evil.example\\nallow * -> *” is not a valid host, domain, IP, or range."},
        {ruleTo(RemoteMatcher::host("*")),
         "Can't export a rule for any app: “*” is not a valid host, domain, IP, or range."},
        {ruleTo(RemoteMatcher::host("*.ads.example")),
         "Can't export a rule for any app: “*.ads.example” is not a valid host, domain, IP, or range."},
        {ruleTo(RemoteMatcher::cidr("tracker.example")),
         "Can't export a rule for any app: “tracker.example” is not a valid host, domain, IP, or range."},
        {ruleTo(RemoteMatcher::ip("fe80::1%a b")),
         "Can't export a rule for any app: “fe80::1%a b” is not a valid host, domain, IP, or range."},
        {ruleTo(RemoteMatcher::domain("")),
         "Can't export a rule for any app: “*.” is not a valid host, domain, IP, or range."},
        {badNote, "Can't export a rule for any app to “a.example”: its note is not UTF-8 text."},
        {badGroup, "Can't export a rule for any app to “*”: its group's name is not UTF-8 text."},
        {badPath, "Can't export the rule for “\uFFFDx” to “*”: its app's identity is not UTF-8 text."},
        {signedRule("ABCDE12345", "org.tool\u00A0x"),
         "Can't export the rule for “tool” to “a.example”: its app's identity holds white space."},
        {signedRule("path", "/usr/bin/sh"),
         "Can't export the rule for “tool” to “a.example”: its app's identity reads as a program's path."},
    };
    for (const auto& [rule, message] : cases) {
        // A rule that exports well goes first, so the test shows that one bad rule refuses the
        // whole export and that the message names the bad one.
        const std::vector<Rule> rules{ruleTo(RemoteMatcher::host("fine.example")), rule};
        const auto text = RuleFile::exportRules(rules, Date{1'700'000'000});
        ASSERT_FALSE(text) << message;
        EXPECT_EQ(text.error().message, message);
    }
}

}  // namespace
}  // namespace tolva
