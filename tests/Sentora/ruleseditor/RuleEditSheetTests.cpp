/*
 * Fills in a rule edit sheet the way a user would, calls validateAndSave, and checks either the
 * rule that comes back or the error text left on the sheet. The sheet carries state between calls:
 * a first save that meets a similar rule records it in confirmReplace, and a second call on the
 * same sheet goes through. Addresses and ranges are not compared with fixed texts but with the
 * output of a python3 process, so that test is skipped where Python does not run. The remaining
 * tests cover loading a stored rule into the sheet, the wording of messages and the order in which
 * apps are offered.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <string>
#include <vector>

#include "foundation/Text.h"
#include "rulelist/RuleDedupe.h"
#include "ruleseditor/RuleEditSheet.h"

namespace sentora {
namespace {

using Kind = RuleEditorForm::Kind;
using tolva::RemoteMatcher;

// The random id keeps the sheet's rule apart from the stored rules it is checked against, so a
// match is found by content and not by id. Kind and value are set directly, without loadFromRule,
// and the other fields keep their defaults unless a test changes them.
RuleEditSheet sheetFor(Kind kind, std::string value, bool isNew = true) {
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    RuleEditSheet sheet(rule, isNew);
    sheet.kind = kind;
    sheet.value = std::move(value);
    return sheet;
}

// The canonical texts Python's ipaddress module gives the same inputs (brackets and zones taken
// off, an IPv4-mapped address as its IPv4 address, a range's host bits cleared).
std::vector<std::string> pythonCanonical(const std::vector<std::string>& inputs, bool ranges) {
    // One line is printed for each line read, "invalid" included, so results can be matched to
    // inputs by position. The [:-1] drops just the empty piece after the last newline; an input
    // that is itself empty still counts as a line and prints "invalid". RANGES is not a Python
    // name here: it is replaced by True or False before the script runs.
    const char* script = R"(
import ipaddress, sys
for line in sys.stdin.read().split("\n")[:-1]:
    text = line.strip(" \t").strip("[]").split("%")[0] if "/" not in line else line.strip(" \t")
    try:
        value = ipaddress.ip_network(text, strict=False) if RANGES else ipaddress.ip_address(text)
        mapped = getattr(value if not RANGES else value.network_address, "ipv4_mapped", None)
        if mapped is not None and not RANGES: value = mapped
        print(value)
    except ValueError:
        print("invalid")
)";
    QProcess python;
    python.start("python3", {"-c", QString(script).replace("RANGES", ranges ? "True" : "False")});
    // An empty result stands for "Python could not be asked". The caller notices it because the
    // number of lines then differs from the number of inputs.
    if (!python.waitForStarted(10'000)) return {};
    for (const auto& input : inputs) python.write(QByteArray::fromStdString(input + "\n"));
    // The script reads its input to the end before it prints anything, so without closing the
    // channel it would wait forever and waitForFinished would run into its timeout.
    python.closeWriteChannel();
    if (!python.waitForFinished(30'000) || python.exitCode() != 0) return {};
    std::vector<std::string> lines;
    // Skipping empty parts removes the piece after the last newline. No answer is lost by it,
    // because the script never prints an empty line.
    for (const auto& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        lines.push_back(line.toStdString());
    }
    return lines;
}

// Gives the text the sheet would store, or the same word "invalid" the script prints on a
// ValueError, so that both sides can be compared as plain strings. No stored rules are passed, so
// a refusal here comes from the typed text and not from a duplicate.
std::string stored(Kind kind, const std::string& typed) {
    auto sheet = sheetFor(kind, typed);
    const auto saved = sheet.validateAndSave({}, {});
    return saved ? saved->remote.text() : "invalid";
}

TEST(RuleEditSheet, AddressesAndRangesAreStoredInTheFormPythonWritesThem) {
    const std::vector<std::string> addresses = {
        "192.0.2.7",
        " 192.0.2.7\t",
        "2001:DB8:0:0:0:0:0:1",
        "[2001:db8::1]",
        "fe80::1%eth0",
        "::ffff:192.0.2.9",
        "2001:db8:0:0:1:0:0:1",
        "1:0:1:1:1:1:1:1",
        "::",
        "1.2.3",
        "256.1.1.1",
        "01.2.3.4",
        "not an address",
        "",
    };
    const std::vector<std::string> ranges = {
        "10.1.2.3/8", "52.112.0.0/14", "192.0.2.7", "2001:db8::1/32", "2001:db8::/129", "10.0.0.0/33", "::/0",
    };
    const auto pythonAddresses = pythonCanonical(addresses, false);
    const auto pythonRanges = pythonCanonical(ranges, true);
    // The loops below index both lists with the same position, so a short or empty answer must be
    // caught first. It leads to a skip and not to a failure, as it says nothing about the sheet.
    if (pythonAddresses.size() != addresses.size() || pythonRanges.size() != ranges.size()) {
        GTEST_SKIP() << "python3 with its ipaddress module did not run";
    }
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(stored(Kind::ip, addresses[i]), pythonAddresses[i]) << addresses[i];
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        // Python writes a bare address as its one-address network, as the sheet stores it.
        EXPECT_EQ(stored(Kind::cidr, ranges[i]), pythonRanges[i]) << ranges[i];
    }
}

TEST(RuleEditSheet, WebsiteNamesAreLettersNumbersDotsAndHyphensOfAnyScript) {
    const std::string website = "Enter a website name, like example.com.";
    struct Case {
        Kind kind;
        const char* typed;
        std::optional<std::string> stored;  // none: refused with `message`
        std::string message = {};
    };
    const Case cases[] = {
        {Kind::host, "  Shop.Example.com ", "Shop.Example.com"},
        {Kind::domain, "example.com.", "example.com."},
        {Kind::host, "", std::nullopt, website},
        {Kind::domain, "  ", std::nullopt, website},
        {Kind::host, "*.example.com", std::nullopt, website},
        {Kind::host, "example.com:443", std::nullopt, website},
        {Kind::host, "example.com/x", std::nullopt, website},
        {Kind::domain, "my_host.example", std::nullopt, website},
        // Typed in its own script, stored as DNS and TLS report it.
        {Kind::domain, "bücher.de", "xn--bcher-kva.de"},
        {Kind::host, "ПРИМЕР.рф", "xn--e1afmkfd.xn--p1ai"},
        {Kind::host, "-bücher.de", std::nullopt, website},  // no label of a name starts with "-"
        // A public suffix is no website.
        {Kind::domain, "co.uk", std::nullopt,
         "\u201Cco.uk\u201D is shared by many websites, so a rule can\u2019t cover it. Enter one website under it, "
         "like example.co.uk."},
        {Kind::host, "com", std::nullopt,
         "\u201Ccom\u201D is shared by many websites, so a rule can\u2019t cover it. Enter one website under it, "
         "like example.com."},
        {Kind::host, "printer", "printer"},
        {Kind::domain, "2.3.4", "2.3.4"},  // no address
        {Kind::domain, "10.2.3.4", std::nullopt,
         "An address has no subdomains. Choose \u201COne IP address\u201D for it."},
        {Kind::host, "10.2.3.4", "10.2.3.4"},
        {Kind::any, "ignored text", ""},
        {Kind::ip, "", std::nullopt, "Enter a valid IPv4 or IPv6 address."},
        {Kind::cidr, "", std::nullopt, "Enter a range like 52.112.0.0/14."},
    };
    for (const auto& c : cases) {
        auto sheet = sheetFor(c.kind, c.typed);
        const auto saved = sheet.validateAndSave({}, {});
        // This asks whether a text is expected at all, not whether it is empty: the Kind::any case
        // expects a saved rule whose text is "", and what was typed is ignored.
        if (c.stored) {
            ASSERT_TRUE(saved) << c.typed << ": " << sheet.error.value_or("");
            EXPECT_EQ(saved->remote.text(), *c.stored) << c.typed;
            // The cast relies on the form's kinds and the matcher's kinds having the same numeric
            // values for host and domain. Kind::any is mapped by name instead. Reordering either
            // enum can break this check without any change to the sheet.
            EXPECT_EQ(saved->remote.kind(),
                      c.kind == Kind::any ? RemoteMatcher::Kind::any : static_cast<RemoteMatcher::Kind>(c.kind));
        } else {
            EXPECT_FALSE(saved) << c.typed;
            EXPECT_EQ(sheet.error, c.message) << c.typed;
        }
    }
}

TEST(RuleEditSheet, PortsAreDecimalNumbersLowNotAboveHigh) {
    struct Case {
        const char* low;
        const char* high;
        std::optional<tolva::PortRange> range;
        bool accepted = true;
    };
    // A low port alone means that one port, so "80" gives 80 to 80. With no low port the rule is
    // for any port, even if a high one such as "443" was typed. A sign is read as part of the
    // number, which lets "+80" and "-0" through but not "-1" or a bare "+". Unlike addresses and
    // names, ports are not trimmed, so a blank on either side is refused.
    const Case cases[] = {
        {"80", "", tolva::PortRange{80, 80}},
        {"", "443", std::nullopt},
        {"+80", "", tolva::PortRange{80, 80}},
        {"-0", "65535", tolva::PortRange{0, 65535}},
        {"1000", "2000", tolva::PortRange{1000, 2000}},
        {"443", "80", std::nullopt, false},
        {"65536", "", std::nullopt, false},
        {" 80", "", std::nullopt, false},
        {"80", "90 ", std::nullopt, false},
        {"8o", "", std::nullopt, false},
        {"-1", "", std::nullopt, false},
        {"+", "", std::nullopt, false},
        {"٨٠", "", std::nullopt, false},  // digits of another script are not read
    };
    for (const auto& c : cases) {
        auto sheet = sheetFor(Kind::any, "");
        sheet.portLow = c.low;
        sheet.portHigh = c.high;
        const auto saved = sheet.validateAndSave({}, {});
        // Acceptance has its own flag because a missing range does not mean a refusal: an accepted
        // rule for any port has no range either.
        EXPECT_EQ(saved.has_value(), c.accepted) << "'" << c.low << "' to '" << c.high << "'";
        if (saved) {
            EXPECT_EQ(saved->port, c.range) << c.low;
        } else {
            EXPECT_EQ(sheet.error, "Ports are 0\u201365535, low \u2264 high.");
        }
    }
}

// The lifetime stays at its default, which the replace message words as "forever", and the default
// action deny is worded as "Block". The messages expected below depend on both.
tolva::Rule storedRule(const std::string& host, tolva::Action action = tolva::Action::deny) {
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.remote = RemoteMatcher::host(host);
    rule.action = action;
    rule.note = "stored";
    return rule;
}

TEST(RuleEditSheet, AnIdenticalRuleIsRefusedAndATwinIsReplacedOnTheSecondPress) {
    const std::vector<tolva::Rule> rules = {storedRule("example.com"), storedRule("other.example")};

    // The sheet's action is left at the default of a new rule. It must equal the stored rule's
    // deny for the two to count as identical; with another action the sheet would offer a
    // replacement instead.
    auto copy = sheetFor(Kind::host, "example.com");
    copy.rule.note = "another note";  // outside the key: still the same rule
    EXPECT_FALSE(copy.validateAndSave(rules, {}));
    EXPECT_EQ(copy.error, "This rule already exists, so there's nothing to add.");

    // Same app and destination but another action, so there is something to update. The first
    // press is refused and remembers the stored rule's id in confirmReplace; the second press with
    // nothing changed is taken as the confirmation and returns the rule.
    auto twin = sheetFor(Kind::host, "example.com");
    twin.rule.action = tolva::Action::allow;
    EXPECT_FALSE(twin.validateAndSave(rules, {}));
    EXPECT_EQ(twin.error,
              "A rule for the same app and destination already exists (Block, forever). Click Add again "
              "to update it instead of adding a copy.");
    EXPECT_EQ(twin.confirmReplace, rules[0].id);
    const auto saved = twin.validateAndSave(rules, {});
    ASSERT_TRUE(saved);
    EXPECT_EQ(tolva::RuleDedupe::existing(*saved, rules).existingID, rules[0].id);  // the store puts it in its place

    // An edited rule never meets itself; made the twin of another, it asks with "Save".
    RuleEditSheet edit(rules[1], false);
    edit.loadFromRule();
    EXPECT_TRUE(edit.validateAndSave(rules, {}));
    edit.value = "example.com";
    // The other lifetime makes the edited rule a twin and not an identical copy, which would be
    // refused for good. The message still says "forever", because it describes the stored rule and
    // not the one being edited.
    edit.rule.lifetime = tolva::Lifetime::untilAppQuits(42);
    EXPECT_FALSE(edit.validateAndSave(rules, {}));
    EXPECT_EQ(edit.error,
              "A rule for the same app and destination already exists (Block, forever). Click Save again "
              "to update it instead of adding a copy.");
}

TEST(RuleEditSheet, TheReplaceMessageNamesTheStoredRulesActionAndLifetime) {
    auto stored = storedRule("example.com", tolva::Action::allow);
    stored.lifetime = tolva::Lifetime::untilAppQuits(4242);
    // The second argument chooses the button named in the message; false, for a rule that is not
    // new, gives "Save".
    EXPECT_EQ(RuleEdit::replaceMessage(stored, false),
              "A rule for the same app and destination already exists (Allow, until quit (pid 4242)). Click Save again "
              "to update it instead of adding a copy.");
    EXPECT_EQ(RuleEdit::lifetimeWords(tolva::Lifetime::untilRestart()), "until restart");
    EXPECT_EQ(RuleEdit::lifetimeWords(tolva::Lifetime::once()), "once");
}

// Loading and saving must be inverse to each other. The stored "xn--bcher-kva.de" is shown as
// "bücher.de" and saved in the encoded form again, and the range 443 to 443 is shown as a low port
// with an empty high one. The final comparison covers the whole rule, so a field dropped on the
// way would fail it.
TEST(RuleEditSheet, LoadsTheTextsFromTheRuleAndNamesBackInTheirOwnScript) {
    auto rule = storedRule("xn--bcher-kva.de");
    rule.remote = RemoteMatcher::domain("xn--bcher-kva.de");
    rule.port = tolva::PortRange{443, 443};
    rule.app = tolva::AppIdentity{.signingID = "curl", .teamID = {}, .path = "/usr/bin/curl"};
    RuleEditSheet sheet(rule, false);
    sheet.loadFromRule();
    EXPECT_EQ(sheet.kind, Kind::domain);
    EXPECT_EQ(sheet.value, "bücher.de");
    EXPECT_EQ(sheet.portLow, "443");
    EXPECT_EQ(sheet.portHigh, "");
    EXPECT_EQ(sheet.appKey, rule.app->appKey());
    // Saved unchanged it is the rule it was, in the form the filter matches.
    const auto saved = sheet.validateAndSave(std::vector{rule}, std::vector{*rule.app});
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, rule);

    // A rule for any destination has no text to load, so loading it leaves the value field as it
    // was and does not clear it.
    RuleEditSheet any(tolva::Rule{}, true);
    any.value = "kept";
    any.loadFromRule();
    EXPECT_EQ(any.kind, Kind::any);
    EXPECT_EQ(any.value, "kept");
}

TEST(RuleEditSheet, AppsAreOfferedByTheCodePointsOfTheirNamesStably) {
    const auto app = [](const std::string& name, const std::string& id) {
        return tolva::AppIdentity{.signingID = id, .teamID = {}, .path = "/opt/" + id + "/" + name + ".app"};
    };
    // Capital letters have lower code points than small ones, so "Zoom" comes before "apple", and
    // "Éclair" with U+00C9 comes after both. The two "Notes" differ in id and path, so both are
    // offered, in the order seen; the second "Zoom" equals the first in all fields and is offered
    // once.
    const std::vector<tolva::AppIdentity> seen = {
        app("Zoom", "zoom"),    app("apple", "apple"),        app("Notes", "notes1"), app("Safari", "safari"),
        app("Notes", "notes2"), app("\u00C9clair", "eclair"), app("Zoom", "zoom")};
    std::vector<std::string> offered;
    for (const auto& identity : RuleEdit::offeredApps(seen, {})) offered.push_back(*identity.signingID);
    EXPECT_EQ(offered, (std::vector<std::string>{"notes1", "notes2", "safari", "zoom", "apple", "eclair"}));
}

}  // namespace
}  // namespace sentora
