/*
 * Checks how rule text is read back into rules, from whole files down to single tokens. A text is
 * split into lines and each line into tokens. A section line sets the profile and group for the
 * lines below it, and a rule line yields either one rule or one issue with its line number. Apps
 * go through a resolver passed in by the caller, so the tests decide which apps are known. The
 * later tests call the steps for identities, destinations, host names, ports and tokens directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rulelist/RuleFile.h"

namespace tolva {
namespace RuleFile {

// GoogleTest finds this through the argument's namespace, so it has to stand in RuleFile next to
// Issue and not in the unnamed namespace below.
void PrintTo(const Issue& issue, std::ostream* out) { *out << "line " << issue.line << ": " << issue.message; }

}  // namespace RuleFile
namespace {

// The time of reading is passed in and comes back as each rule's creation time, so the results do
// not depend on the clock.
constexpr Date readTime{1'740'821'400};

// A resolver that has seen no app.
const RuleFile::AppResolver knowsNothing = [](const auto&, const auto&) { return std::optional<AppIdentity>(); };

// A resolver that knows Safari by name.
const RuleFile::AppResolver knowsSafari = [](const std::optional<std::string>&,
                                             const std::optional<std::string>& name) {
    // A missing name is also unequal to "Safari", so a line that gives an identity alone is
    // unknown to this resolver. The identity itself is not looked at.
    if (name != "Safari") return std::optional<AppIdentity>();
    return std::optional(AppIdentity{"com.apple.Safari", "ABCDE12345", "/usr/bin/safari", false, false});
};

// With the default resolver, an app can come only from an identity that decodes by itself; a bare
// name ends as an unknown app.
RuleFile::Result parse(const std::string& text, const RuleFile::AppResolver& resolver = knowsNothing) {
    return RuleFile::parse(text, resolver, readTime);
}

// The one rule of a one-line text, or a failure naming its issues.
Rule onlyRule(const std::string& line, const RuleFile::AppResolver& resolver = knowsNothing) {
    const auto result = parse(line, resolver);
    EXPECT_TRUE(result.issues.empty()) << line << ": " << (result.issues.empty() ? "" : result.issues[0].message);
    EXPECT_EQ(result.rules.size(), 1u) << line;
    // The expectations above do not stop the test, so an empty result has to be caught here. The
    // default rule lets the caller go on to its own comparisons.
    return result.rules.empty() ? Rule{} : result.rules.front();
}

TEST(RuleFileImport, EveryProblemBecomesItsMessageForItsLine) {
    // The rows follow the order of the checks: sections and unclosed texts, the action, the app,
    // the arrow, the destination, then the options. An identity that breaks off is reported as
    // unclosed, as in <ABCDE12345:com.x, but as cut short where it broke off after a blank, as in
    // <path:/opt/My App. Keywords are read in either case, so TCP passes and Bogus is named as the
    // unknown option, in its own spelling.
    const std::pair<const char*, const char*> cases[] = {
        {R"([profile "Home")", "unclosed [section]"},
        {"[profile]", R"(section needs a value, like [group "Work"] or [group *])"},
        {"  [  group  ]", R"(section needs a value, like [group "Work"] or [group *])"},
        {"[group\t*]", R"(section needs a value, like [group "Work"] or [group *])"},
        {R"(allow "Safari -> a.com)", "unclosed quote"},
        {R"(allow "X" <ABCDE12345:com.x)", "unclosed <identity>"},
        {R"(allow "X" <"path:/a> -> a.com)", "unclosed <identity>"},
        {R"(allow "X" <"path:/a"b> -> a.com)", "unclosed <identity>"},
        {R"([zone "x"])", "unknown section [zone]"},
        {"[ZONE x]", "unknown section [zone]"},
        {"permit * -> a.com", "expected “allow” or “deny”"},
        {"off", "expected “allow” or “deny”"},
        {"allow", "expected an app name or *"},
        {"allow -> a.com", "expected an app name or *"},
        {"allow [x] -> a.com", "unknown app “[x]” (not seen by Sentora yet; add its <identity>)"},
        {R"(allow "X" <ABCDE12345:com.x y> -> a.com)",
         "this line was cut short by an older Vigila export: export your rules again from the current Vigila and "
         "import that file"},
        {R"(allow "My App" <path:/opt/My App)",
         "this line was cut short by an older Vigila export: export your rules again from the current Vigila and "
         "import that file"},
        {"allow * a.com", "missing “->” between app and destination"},
        {"allow Safari", "missing “->” between app and destination"},
        {"allow Nobody -> a.com", "unknown app “Nobody” (not seen by Sentora yet; add its <identity>)"},
        {"allow <nobody> -> a.com", "unknown app “nobody” (not seen by Sentora yet; add its <identity>)"},
        {"allow <apple:com.x> -> a.com", "unknown app “apple:com.x” (not seen by Sentora yet; add its <identity>)"},
        {"allow * ->", "missing destination after “->”"},
        {"allow * -> <a.com>", "bad destination"},
        {"allow * -> ->", "bad destination"},
        {"allow * -> 1.2.3", "“1.2.3” is not a valid host, domain, IP, or range"},
        {"allow * -> *.", "“*.” is not a valid host, domain, IP, or range"},
        {R"(allow * -> "a b.com")", "“a b.com” is not a valid host, domain, IP, or range"},
        {"allow * -> x/99", "“x/99” is not a valid host, domain, IP, or range"},
        {"allow * -> a..com", "“a..com” is not a valid host, domain, IP, or range"},
        {R"(allow * -> a.com "tcp")", "unexpected text"},
        {"allow * -> a.com tcp <x>", "unexpected text"},
        {"allow * -> a.com port 0", "port must be 1–65535 or a range like 3478-3481"},
        {"allow * -> a.com port 65536", "port must be 1–65535 or a range like 3478-3481"},
        {"allow * -> a.com port 90-80", "port must be 1–65535 or a range like 3478-3481"},
        {"allow * -> a.com port 1-2-3", "port must be 1–65535 or a range like 3478-3481"},
        {R"(allow * -> a.com port "80")", "port must be 1–65535 or a range like 3478-3481"},
        {"allow * -> a.com port", "port must be 1–65535 or a range like 3478-3481"},
        {"allow * -> a.com note", "note needs quoted text"},
        {"allow * -> a.com note plain", "note needs quoted text"},
        {"allow * -> a.com once", "unknown option “once”"},
        {"allow * -> a.com any", "unknown option “any”"},
        {"allow * -> a.com TCP Bogus", "unknown option “Bogus”"},
        // Several problems: the first in the order of the checks wins.
        {"allow Nobody a.com port 0", "missing “->” between app and destination"},
        {"allow Nobody -> 1.2.3", "unknown app “Nobody” (not seen by Sentora yet; add its <identity>)"},
    };
    for (const auto& [line, message] : cases) {
        const auto result = parse(std::string("# header\n") + line + "\nallow * -> fine.example\n");
        ASSERT_EQ(result.issues.size(), 1u) << line;
        EXPECT_EQ(result.issues[0], (RuleFile::Issue{2, message})) << line;
        // The bad line never stops the next one.
        ASSERT_EQ(result.rules.size(), 1u) << line;
        EXPECT_EQ(result.rules[0].remote, RemoteMatcher::host("fine.example")) << line;
    }
}

TEST(RuleFileImport, EveryLineBreakCharacterCountsForLineNumbers) {
    const std::string text =
        "# Sentora rules\r\n"     // lines 1, 2
        "allow * -> a.com\r\n"    // lines 3, 4
        "allow * -> 1.2.3\r\n"    // lines 5, 6
        "allow * -> b.com\u2028"  // line 7
        "bogus\u0085"             // line 8
        "deny * -> c.com\f"       // line 9
        "allow * -> x/1\v"        // line 10
        "deny * -> d.com";        // line 11
    const auto result = parse(text);
    EXPECT_EQ(result.issues, (std::vector<RuleFile::Issue>{
                                 {5, "“1.2.3” is not a valid host, domain, IP, or range"},
                                 {8, "expected “allow” or “deny”"},
                                 {10, "“x/1” is not a valid host, domain, IP, or range"},
                             }));
    // Four rules remain out of seven lines with content, in file order, which shows that the bad
    // lines were skipped without losing their neighbours.
    std::vector<std::string> hosts;
    for (const auto& rule : result.rules) hosts.push_back(rule.remote.text());
    EXPECT_EQ(hosts, (std::vector<std::string>{"a.com", "b.com", "c.com", "d.com"}));
}

// Room for rules follows what a text holds, not how many lines it claims: 100 MB of line feeds
// would otherwise ask for tens of gigabytes before the first line is read.
TEST(RuleFileImport, ATextOfLineFeedsAloneReadsToNothing) {
    // No line names an app here, so an empty resolver will do.
    const auto result = RuleFile::parse(std::string(100'000'000, '\n'), {}, Date{0});
    EXPECT_TRUE(result.rules.empty());
    EXPECT_TRUE(result.issues.empty());
}

TEST(RuleFileImport, AByteOrderMarkBeforeTheFirstLineIsPassedOver) {
    // The literal is split after the mark because a hex escape takes in all the hex digits that
    // follow: in one piece, the "de" of deny would become part of the last byte.
    const auto rule = onlyRule(
        "\xEF\xBB\xBF"
        "deny * -> a.example\n");
    EXPECT_EQ(rule.remote, RemoteMatcher::host("a.example"));
    // A section has to be recognised behind the mark as well. If the mark stayed on the line, the
    // bracket would no longer be its first character and the group would be lost.
    const auto grouped = parse(
        "\xEF\xBB\xBF"
        "[group \"Work\"]\ndeny * -> a.example\n");
    EXPECT_TRUE(grouped.issues.empty());
    ASSERT_EQ(grouped.rules.size(), 1u);
    EXPECT_EQ(grouped.rules[0].group, "Work");
}

TEST(RuleFileImport, EmptyCommentAndSectionOnlyTextsGiveNothing) {
    // Sections set a state for later lines but give no rule themselves, and a text that ends after
    // them is no error.
    for (const char* text : {"", "# only\n# comments\n", "[profile \"Home\"]\n[group *]\n\n", "\n\n\r\n"}) {
        const auto result = parse(text);
        EXPECT_TRUE(result.rules.empty() && result.issues.empty()) << text;
    }
}

TEST(RuleFileImport, ALineStartsFromTheDefaultsAndTakesItsOptions) {
    const Rule plain = onlyRule("allow * -> a.com");
    EXPECT_EQ(plain.action, Action::allow);
    EXPECT_TRUE(plain.enabled);
    EXPECT_EQ(plain.app, std::nullopt);
    EXPECT_EQ(plain.direction, Direction::outbound);
    EXPECT_EQ(plain.port, std::nullopt);
    EXPECT_EQ(plain.proto, NetProto::any);
    // A line that names no lifetime lasts forever, and one that names no direction is outbound.
    // The export relies on the same outbound default when it leaves the direction out.
    EXPECT_EQ(plain.lifetime, Lifetime::forever());
    EXPECT_EQ(plain.note, std::nullopt);
    EXPECT_EQ(plain.schedule, std::nullopt);
    EXPECT_EQ(plain.quickFlag, std::nullopt);
    EXPECT_EQ(plain.createdAt, readTime);
    // The same text read twice gives two identifiers, since a line does not carry one. Matching a
    // rule that was read with one already stored therefore needs something other than the id.
    EXPECT_NE(plain.id, onlyRule("allow * -> a.com").id);

    // Keywords are accepted in mixed case, and the host is lowered and loses its final dot. The
    // port +80- reads as 80 alone, because a plus sign and an open end are both allowed. The word
    // until-quit becomes the lifetime until restart, as the text names no process whose end could
    // be awaited.
    const Rule full = onlyRule(R"(OFF Deny QUICK * -> A.Example. Port +80- UDP In until-quit note "say \"hi\"")");
    EXPECT_FALSE(full.enabled);
    EXPECT_EQ(full.action, Action::deny);
    EXPECT_TRUE(full.isQuick());
    EXPECT_EQ(full.remote, RemoteMatcher::host("a.example"));
    EXPECT_EQ(full.port, (PortRange{80, 80}));
    EXPECT_EQ(full.proto, NetProto::udp);
    EXPECT_EQ(full.direction, Direction::inbound);
    EXPECT_EQ(full.lifetime, Lifetime::untilRestart());
    EXPECT_EQ(full.note, R"(say "hi")");

    // Later options overwrite earlier ones; quick may stand among them; an empty note stays empty.
    const Rule later = onlyRule(R"(on allow * -> a.com tcp udp both out until-restart forever quick note "")");
    EXPECT_TRUE(later.enabled);
    EXPECT_EQ(later.proto, NetProto::udp);
    EXPECT_EQ(later.direction, Direction::outbound);
    EXPECT_EQ(later.lifetime, Lifetime::forever());
    EXPECT_TRUE(later.isQuick());
    // An empty note is present, not missing, so it differs from the plain line above, whose note
    // is not set.
    EXPECT_EQ(later.note, "");
}

TEST(RuleFileImport, AppsByNameIdentityOrBoth) {
    // The resolver is asked once, with the identity text and the name, only after the arrow.
    std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> asked;
    // Writes down what was asked before passing the question on, so the answers are those of the
    // resolver that knows Safari.
    const RuleFile::AppResolver recording = [&](const auto& identity, const auto& name) {
        asked.emplace_back(identity, name);
        return knowsSafari(identity, name);
    };
    EXPECT_EQ(onlyRule("allow Safari -> a.com", recording).app->signingID, "com.apple.Safari");
    // The resolver goes first: its answer for the name replaces the identity written in the line,
    // com.other.
    EXPECT_EQ(onlyRule(R"(allow "Safari" <ABCDE12345:com.other> -> a.com)", recording).app->signingID,
              "com.apple.Safari");
    // The resolver has no answer here, so the app is decoded from the identity text.
    EXPECT_EQ(onlyRule("allow <path:/opt/tool> -> a.com", recording).app->path, "/opt/tool");
    // A star stands for every app, so the identity after it is dropped and the resolver is not
    // asked.
    EXPECT_EQ(onlyRule("allow * <ignored> -> a.com", recording).app, std::nullopt);
    // The missing arrow is found before the app is looked up. Five lines are read in this part,
    // but the star and this one leave no entry, so three questions remain.
    parse("allow Safari a.com", recording);
    using Asked = std::pair<std::optional<std::string>, std::optional<std::string>>;
    EXPECT_EQ(asked,
              (std::vector<Asked>{
                  {std::nullopt, "Safari"}, {"ABCDE12345:com.other", "Safari"}, {"path:/opt/tool", std::nullopt}}));

    // A resolver that knows nothing still lets identities decode themselves.
    const Rule team = onlyRule(R"(allow "Tool" <ABCDE12345:com.example.tool> -> a.com)");
    // The name "Tool" is not kept. The identity gives the signing ID and the team, and the path
    // stays empty because the text holds none.
    EXPECT_EQ(team.app, (AppIdentity{"com.example.tool", "ABCDE12345", "", false, false}));
    const Rule platform = onlyRule("allow curl <system:curl> -> a.com");
    // The system prefix sets the first of the two flags and leaves the team unset, so such an app
    // is not mixed up with one signed by a team.
    EXPECT_EQ(platform.app, (AppIdentity{"curl", std::nullopt, "", true, false}));
    // A program path holding spaces reads back whole.
    const Rule spaced = onlyRule(R"(allow "sync tool" <path:/opt/My Tools/bin/sync tool> -> a.com)");
    EXPECT_EQ(spaced.app, (AppIdentity{std::nullopt, std::nullopt, "/opt/My Tools/bin/sync tool", false, false}));
}

TEST(RuleFileImport, IdentityTextsThatDecodeThemselves) {
    using Identity = std::optional<AppIdentity>;
    // A team is exactly ten capital letters or digits before a colon, and something has to follow
    // the colon. The text is split at the first colon after the team, so com.x:y keeps its own. A
    // colon in front of the team is passed over. The path prefix is accepted with nothing after it
    // and gives an empty path, while the known prefixes have to be in lower case: flatpak is read,
    // Flatpak is not.
    const std::pair<const char*, Identity> cases[] = {
        {"path:", AppIdentity{std::nullopt, std::nullopt, "", false, false}},
        {"path:/a b/c", AppIdentity{std::nullopt, std::nullopt, "/a b/c", false, false}},
        {"system:org.gnu.wget", AppIdentity{"org.gnu.wget", std::nullopt, "", true, false}},
        {"ABCDE12345:com.x", AppIdentity{"com.x", "ABCDE12345", "", false, false}},
        {"A1B2C3D4E5:com.x:y", AppIdentity{"com.x:y", "A1B2C3D4E5", "", false, false}},
        {":ABCDE12345:com.x", AppIdentity{"com.x", "ABCDE12345", "", false, false}},
        {"ABCDE1234:com.x", std::nullopt},   // nine characters
        {"abcde12345:com.x", std::nullopt},  // lower case
        {"ABCDE12345:", std::nullopt},
        {"ABCDE12345", std::nullopt},
        {"apple:com.x", std::nullopt},
        {"", std::nullopt},
        // The publishers of packages, Flatpak apps and snaps, as this system names them.
        {"flatpak:org.mozilla.firefox", AppIdentity{"org.mozilla.firefox", "flatpak", "", false, false}},
        {"snap:spotify", AppIdentity{"spotify", "snap", "", false, false}},
        {"package:code", AppIdentity{"code", "package", "", false, false}},
        {"Flatpak:org.x", std::nullopt},
    };
    for (const auto& [text, identity] : cases) EXPECT_EQ(RuleFile::appIdentity(text), identity) << text;
}

TEST(RuleFileImport, DestinationsHostNamesAndPorts) {
    using Remote = std::optional<RemoteMatcher>;
    const std::pair<const char*, Remote> destinations[] = {
        {"*", RemoteMatcher::any()},
        {"10.1.2.0/24", RemoteMatcher::cidr("10.1.2.0/24")},
        {"10.1.2.3/24", RemoteMatcher::cidr("10.1.2.0/24")},
        // A range of one address is the address.
        {"10.1.2.3/32", RemoteMatcher::ip("10.1.2.3")},
        {"2001:DB8::1/128", RemoteMatcher::ip("2001:db8::1")},
        {"[::1]", RemoteMatcher::ip("::1")},
        {"::FFFF:1.2.3.4", RemoteMatcher::ip("1.2.3.4")},
        {"*.Example.COM.", RemoteMatcher::domain("example.com")},
        {"Bücher.example", RemoteMatcher::host("bücher.example")},
        {"_dmarc.example", RemoteMatcher::host("_dmarc.example")},
        {"localhost", RemoteMatcher::host("localhost")},
        {"example.com..", RemoteMatcher::host("example.com")},
        {"*.", std::nullopt},
        // Empty labels before the final dots: nothing would be left to write back.
        {".com.", std::nullopt},
        {"api..co3.", std::nullopt},
        {"*..example.com", std::nullopt},
        {".example.com", std::nullopt},
        {"1.2.3", std::nullopt},
        {"x/99", std::nullopt},
        {"a b", std::nullopt},
        {"a+b.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, remote] : destinations) EXPECT_EQ(RuleFile::remote(text), remote) << text;

    // One final dot is allowed and a label may begin with a digit, but an empty label in the
    // middle is not allowed, nor is a dot alone. An address in numbers is not a host name, which
    // keeps the two kinds of destination apart.
    EXPECT_TRUE(RuleFile::isValidHostName("example.com."));
    EXPECT_TRUE(RuleFile::isValidHostName("3com.example"));
    EXPECT_TRUE(RuleFile::isValidHostName("例え.テスト"));
    EXPECT_FALSE(RuleFile::isValidHostName("a..b"));
    EXPECT_FALSE(RuleFile::isValidHostName("1.2.3.4"));
    EXPECT_FALSE(RuleFile::isValidHostName("."));
    // The limit of 253 characters applies to the whole name. This one is a single label of that
    // length, so there is no shorter limit on a label.
    EXPECT_TRUE(RuleFile::isValidHostName(std::string(253, 'a')));
    EXPECT_FALSE(RuleFile::isValidHostName(std::string(254, 'a')));

    using Ports = std::optional<PortRange>;
    // A single port and an open end both become a range of one, so 80, 80- and 80-80 are equal. A
    // plus sign is allowed before either number. Port 0, numbers above 65535 and a start above the
    // end give nothing. So does the last row, whose number is too large even for 64 bits, instead
    // of wrapping round to some valid port.
    const std::pair<const char*, Ports> ports[] = {
        {"80", PortRange{80, 80}},
        {"80-80", PortRange{80, 80}},
        {"80-", PortRange{80, 80}},
        {"3478-3481", PortRange{3478, 3481}},
        {"+1-+65535", PortRange{1, 65535}},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"90-80", std::nullopt},
        {"1-2-3", std::nullopt},
        {"-", std::nullopt},
        {"8o", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, range] : ports) EXPECT_EQ(RuleFile::portRange(text), range) << text;
}

TEST(RuleFileImport, TokensOfWordsQuotesIdentitiesArrowsAndComments) {
    using Token = RuleFile::Token;
    using Tokens = std::vector<Token>;
    // An arrow counts just where a token begins: a->b stays one word, while ->z gives an arrow and
    // a word. Quotes and angle brackets open a new token even in the middle of a word, and inside
    // them blanks, # and > in quotes are plain text. Outside, # ends the line at once, even right
    // after a word. The no-break space and the ideographic space separate words like a normal
    // blank.
    const std::pair<const char*, Tokens> cases[] = {
        {"allow a->b → c", {Token::word("allow"), Token::word("a->b"), Token::arrow(), Token::word("c")}},
        {"x -y ->z", {Token::word("x"), Token::word("-y"), Token::arrow(), Token::word("z")}},
        {R"(a"b c"d)", {Token::word("a"), Token::quoted("b c"), Token::word("d")}},
        {R"("\\\"\x")", {Token::quoted(R"(\"x)")}},
        {"<a b>c", {Token::identity("a b"), Token::word("c")}},
        {"word# comment", {Token::word("word")}},
        {R"("#x" <#y> # z)", {Token::quoted("#x"), Token::identity("#y")}},
        {"\u00A0a\u3000b\t", {Token::word("a"), Token::word("b")}},
        {"   # only a comment", {}},
        {"", {}},
        {R"(  [Profile  "A \"B\" \\ C"  ] trailing allow * -> x)", {Token::section("profile", R"(A "B" \ C)")}},
        {"[group *]", {Token::section("group", std::nullopt)}},
        {"[group Work]", {Token::section("group", "Work")}},
        {"[group \"x]", {Token::section("group", "\"x")}},
        // The escapes the export writes; any other escaped character stands for itself.
        {R"("\n\r\t\u{1B}\u{2028}\u{10FFFF}")", {Token::quoted("\n\r\t\x1B\u2028\U0010FFFF")}},
        {R"("\u{D800}\u{110000}\u{}\u{1234567}\u41")", {Token::quoted("u{D800}u{110000}u{}u{1234567}u41")}},
        {R"([group "W\tork\u{7F}"])", {Token::section("group", "W\tork\x7F")}},
        {R"(<"path:/a->b>\"c\n"> -> x)", {Token::identity("path:/a->b>\"c\n"), Token::arrow(), Token::word("x")}},
    };
    // Lines that fail to split, such as those with an unclosed quote, are covered by the messages
    // above, so a result is required here before it is compared.
    for (const auto& [line, tokens] : cases) {
        const auto result = RuleFile::tokenize(line);
        ASSERT_TRUE(result) << line;
        EXPECT_EQ(*result, tokens) << line;
    }
}

TEST(RuleFileImport, SectionsSetProfileAndGroupOfTheLinesBelow) {
    // A section stays in force until another of its kind replaces it, and the two kinds do not
    // touch each other: [profile *] clears Home but leaves group Work. Text behind the closing
    // bracket is dropped, so the rule for ignored.com is not read.
    const auto result = parse(
        "allow * -> a.com\n"
        "[profile Home]\n"
        "[group \"Work\"]\n"
        "allow * -> b.com\n"
        "[zone x]\n"
        "allow * -> c.com\n"
        "[profile *]\n"
        "allow * -> d.com\n"
        "[group \"Dev ]team[\"] allow * -> ignored.com\n"
        "allow * -> e.com\n"
        "[profile \"\\\"Q\\\" \\\\ slash\"]\n"
        "allow * -> f.com\n");
    ASSERT_EQ(result.issues, (std::vector<RuleFile::Issue>{{5, "unknown section [zone]"}}));
    struct Expected {
        std::optional<std::string> profile;
        std::optional<std::string> group;
    };
    const Expected expected[] = {
        {std::nullopt, std::nullopt},
        {"Home", "Work"},
        {"Home", "Work"},  // the unknown section changed nothing
        {std::nullopt, "Work"},
        {std::nullopt, "Dev ]team["},  // a quoted name keeps its "]"
        {R"("Q" \ slash)", "Dev ]team["},
    };
    // Six rules are expected from seven written ones. The count is asserted before the loop
    // because the loop uses the rules' positions to index the expected table.
    ASSERT_EQ(result.rules.size(), std::size(expected));
    for (std::size_t i = 0; i < result.rules.size(); ++i) {
        EXPECT_EQ(result.rules[i].profile, expected[i].profile) << i;
        EXPECT_EQ(result.rules[i].group, expected[i].group) << i;
    }
}

}  // namespace
}  // namespace tolva
