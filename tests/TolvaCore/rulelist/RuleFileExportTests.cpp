/*
 * Checks the text written for a list of rules, character by character. The expected text is put
 * together from the header, the rule count and the grammar help, followed by the sections with
 * their rule lines. Small helpers build the rules and apps, so that a test sets just the fields
 * whose output it looks at. The last test covers the quoting and the app texts that those lines
 * are built from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rulelist/RuleFile.h"

namespace tolva {
namespace {

// 2025-03-01T09:30:00Z, with a fraction that the header drops.
constexpr Date exportTime{1'740'821'400.75};

// Ends right after the separator, because the count of rules follows on the same line and differs
// from test to test.
const std::string header =
    "# Sentora rules \u00B7 format 1\n"
    "# Exported 2025-03-01T09:30:00Z \u00B7 ";
// Compared word for word, so a change to the help text in the export needs the same change here.
const std::string grammar =
    "#\n"
    "# [off] allow|deny  <app>  ->  <remote>  [port N|N-M] [tcp|udp] [out|in|both] [until-restart] [note "
    "\"\u2026\"]\n"
    "#   app:    *  |  \"Name\"  |  \"Name\" <TEAMID:bundle.id>  |  \"Name\" <system:bundle.id>  |  \"Name\" "
    "<path:/usr/local/bin/x>\n"
    "#   remote: *  |  *.example.com  |  api.example.com  |  1.2.3.4  |  10.0.0.0/8  |  2001:db8::/32\n"
    "#   [profile \"Home\"] / [profile *] and [group \"Work\"] / [group *] apply to the lines below them.\n";

Rule rule(Action action, RemoteMatcher remote) {
    Rule rule;
    rule.action = action;
    rule.remote = std::move(remote);
    return rule;
}

AppIdentity signedApp(std::string team, std::string signingID, std::string path) {
    return AppIdentity{std::move(signingID), std::move(team), std::move(path), false, false};
}

AppIdentity unsignedApp(std::string path) {
    return AppIdentity{std::nullopt, std::nullopt, std::move(path), false, false};
}

TEST(RuleFileExport, HeaderAndGrammarAloneForNoRulesAndCountsWithoutPluralForOne) {
    EXPECT_EQ(RuleFile::exportRules({}, exportTime), header + "0 rules\n" + grammar);

    const std::vector<Rule> one{rule(Action::allow, RemoteMatcher::any())};
    // The sections are written even when profile and group are both unset, as *, and a blank line
    // goes before the profile. The last column ends without padding.
    EXPECT_EQ(RuleFile::exportRules(one, exportTime), header + "1 rule\n" + grammar +
                                                          "\n[profile *]\n"
                                                          "[group *]\n"
                                                          "allow  *  ->  *\n");
}

TEST(RuleFileExport, ColumnsPaddedSectionsOnChangeAndOptionsInOrder) {
    Rule firefox = rule(Action::allow, RemoteMatcher::host("example.com"));
    firefox.app = signedApp("ABCDE12345", "org.mozilla.firefox", "/usr/lib/firefox/firefox");
    firefox.port = PortRange{443, 443};
    firefox.proto = NetProto::tcp;

    Rule ads = rule(Action::deny, RemoteMatcher::domain("ads.example"));
    ads.enabled = false;
    ads.setQuick(true);
    ads.group = "Work";
    // This lifetime leaves no trace in the expected line. The one bound to process 42 below is
    // written as until-restart, without its process number.
    ads.lifetime = Lifetime::once();

    Rule sync = rule(Action::allow, RemoteMatcher::ip("10.0.0.5"));
    sync.app = unsignedApp("/opt/My Tools/bin/sync tool");
    sync.port = PortRange{3478, 3481};
    sync.proto = NetProto::udp;
    sync.direction = Direction::inbound;
    sync.lifetime = Lifetime::untilAppQuits(42);
    sync.note = R"(say "hi" \ bye)";
    sync.profile = "Home";
    sync.group = "Work";

    Rule both = rule(Action::deny, RemoteMatcher::cidr("10.0.0.0/8"));
    both.direction = Direction::both;
    both.lifetime = Lifetime::untilRestart();
    // An empty note is not written at all, unlike the filled one above, whose quotes and backslash
    // are escaped.
    both.note = "";
    both.profile = "Home";
    both.group = "Work";

    const std::vector<Rule> rules{firefox, ads, sync, both};
    // The longest text sets each column: sync's app text has 46 characters, so firefox's 42 get
    // four blanks plus the gap of two. The longest destination, *.ads.example, has 13, so the 11
    // of example.com get two plus the gap. A section line appears just when its value changes: the
    // third rule opens profile Home but does not repeat group Work. Outbound is the default and
    // goes unwritten.
    EXPECT_EQ(RuleFile::exportRules(rules, exportTime),
              header + "4 rules\n" + grammar +
                  "\n[profile *]\n"
                  "[group *]\n"
                  "allow  \"firefox\" <ABCDE12345:org.mozilla.firefox>      ->  example.com    port 443  tcp\n"
                  "[group \"Work\"]\n"
                  "off deny   quick *                                               ->  *.ads.example\n"
                  "\n[profile \"Home\"]\n"
                  "allow  \"sync tool\" <path:/opt/My Tools/bin/sync tool>  ->  10.0.0.5       port 3478-3481  udp  "
                  "in  until-restart  note \"say \\\"hi\\\" \\\\ bye\"\n"
                  "deny   *                                               ->  10.0.0.0/8     both  until-restart\n");
}

TEST(RuleFileExport, ColumnsCountCharactersAndNeverCutLongTexts) {
    Rule longName = rule(Action::allow, RemoteMatcher::host("a.example"));
    longName.app = unsignedApp("/opt/" + std::string(70, 'x'));
    longName.proto = NetProto::tcp;
    Rule accented = rule(Action::deny, RemoteMatcher::host("bücher.example"));
    accented.app = unsignedApp("/usr/bin/café");
    accented.proto = NetProto::tcp;

    const std::vector<Rule> rules{longName, accented};
    const std::string text = RuleFile::exportRules(rules, exportTime).value();
    // This app text has 155 characters, far over the cap. It is written in full and followed by
    // the plain gap of two.
    const std::string longApp = "\"" + std::string(70, 'x') + "\" <path:/opt/" + std::string(70, 'x') + ">";
    // The café app text is 27 characters (29 bytes): padded to the 60-character cap.
    EXPECT_NE(text.find("allow  " + longApp + "  ->  a.example       tcp\n"), std::string::npos) << text;
    // The destination column counts characters too: bücher.example has 14, so the 9 of a.example
    // above get five blanks plus the gap of two.
    EXPECT_NE(text.find("deny   \"café\" <path:/usr/bin/café>" + std::string(33, ' ') + "  ->  bücher.example  tcp\n"),
              std::string::npos)
        << text;
}

TEST(RuleFileExport, QuotingDoublesBackslashesBeforeEscapingQuotes) {
    // The order shows in the case of a backslash followed by a quote. Doubling the backslash first
    // and then escaping the quote gives three backslashes and a quote. The other way round, the
    // backslash added for the quote would be doubled as well, and the quote would end the text
    // early. A no-break space and an arrow cannot end a line and stay as they are.
    const std::pair<const char*, const char*> cases[] = {
        {"plain", R"("plain")"},
        {R"(a"b)", R"("a\"b")"},
        {R"(a\b)", R"("a\\b")"},
        {R"(\")", R"("\\\"")"},
        {"", R"("")"},
        // Nothing in quoted text can end its line: control characters and separators are escaped.
        {"a\nb\r\tc", R"("a\nb\r\tc")"},
        {"\x1B\x7F\u0085\u2028\u2029", R"("\u{1B}\u{7F}\u{85}\u{2028}\u{2029}")"},
        {"ü\u00A0→", "\"ü\u00A0→\""},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(RuleFile::quoted(text), quoted) << text;
    EXPECT_EQ(RuleFile::appText(std::nullopt), "*");
    // The helper ending is dropped from the signing ID, while the name shown is the last part of
    // the path.
    EXPECT_EQ(RuleFile::appText(signedApp("ABCDE12345", "com.example.App.helper", "/opt/App/app")),
              R"("app" <ABCDE12345:com.example.App>)");
    // An identity is quoted when it holds ">" or needs an escape; spaces alone leave it plain.
    EXPECT_EQ(RuleFile::appText(unsignedApp("/opt/a->b")), R"("a->b" <"path:/opt/a->b">)");
    EXPECT_EQ(RuleFile::appText(unsignedApp("/opt/x\ny")), R"("x\ny" <"path:/opt/x\ny">)");
    EXPECT_EQ(RuleFile::appText(unsignedApp("/opt/my tool")), R"("my tool" <path:/opt/my tool>)");
}

}  // namespace
}  // namespace tolva
