/*
 * Pins down the JSON form of a rule: which keys are written and in what order, which inputs
 * decode, and how errors begin. The tests build on one small rule, held both as a value from
 * minimalRule and as the text minimalJSON, and these two must be changed together. minimalJSONWith
 * swaps a single key in that text, so a table row can test one key while the rest stays valid. The
 * last two tests leave JSON aside and check equality, hashing and the raw text of enumerations.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "rules/Rule.h"

namespace tolva {
namespace {

// Parsed from capitals because the encoder writes capitals; the text in minimalJSON must match it
// letter for letter.
const UUID ruleID = *UUID::parse("6F9619FF-8B86-4011-B42D-00CF4FC964FF");

// Optional fields are left unset so that their keys must be missing from the encoding. Designated
// initialisers have to follow the order in which Rule declares its fields.
Rule minimalRule() {
    return Rule{
        .id = ruleID,
        .direction = Direction::outbound,
        .remote = RemoteMatcher::any(),
        .proto = NetProto::any,
        .action = Action::deny,
        .lifetime = Lifetime::once(),
        .enabled = true,
        .createdAt = Date::fromReferenceInterval(60),
    };
}

// Gives the exact text, so comparisons through it also check key order and spacing.
std::string encoded(const Rule& rule) { return JSON::textOf(JSON::encode(rule)); }

const std::string minimalJSON =
    R"({"id":"6F9619FF-8B86-4011-B42D-00CF4FC964FF","direction":"outbound","remote":{"any":{}},"proto":"any",)"
    R"("action":"deny","lifetime":{"once":{}},"enabled":true,"createdAt":60})";

// A valid rule JSON with one key's value replaced (or removed when `value` is empty).
std::string minimalJSONWith(const std::string& key, const std::string& value) {
    // The replacement is itself parsed as JSON, so a string value carries its own quotes, as in
    // "\"443\"". A key that the small rule lacks, such as "port", is added. Removing a key and
    // setting it to null are different inputs, and the table tests both for "enabled".
    auto object = JSON::Value::parse(minimalJSON);
    if (value.empty())
        object.erase(key);
    else
        object[key] = JSON::Value::parse(value);
    return object.dump();
}

TEST(RuleJSON, EncodesKeysInDeclaredOrderLeavingOutAbsentOnes) {
    EXPECT_EQ(encoded(minimalRule()), minimalJSON);

    // Sets every optional field, so each key has to appear at its own place among the required
    // ones.
    Rule full = minimalRule();
    full.app = AppIdentity{"com.example.App", "ABCDE12345", "/Applications/App.app/Contents/MacOS/App", false, false};
    full.direction = Direction::both;
    full.remote = RemoteMatcher::host("Example.COM");
    // A single port is still written as a pair, [443,443].
    full.port = PortRange{443, 443};
    full.proto = NetProto::tcp;
    full.action = Action::allow;
    full.lifetime = Lifetime::untilAppQuits(812);
    full.createdAt = Date::fromReferenceInterval(1.5);
    full.note = "n";
    full.profile = "Work";
    full.group = "g";
    // Written out in full rather than by name: 540 to 1080 are minutes after midnight, 09:00 to
    // 18:00, and weekdays count from Sunday as 1, so 2 to 6 is Monday to Friday.
    full.schedule = RuleSchedule::workHours;
    full.setQuick(true);
    EXPECT_EQ(
        encoded(full),
        R"({"id":"6F9619FF-8B86-4011-B42D-00CF4FC964FF","app":{"signingID":"com.example.App","teamID":"ABCDE12345",)"
        R"("path":"/Applications/App.app/Contents/MacOS/App","isPlatformBinary":false,"signatureInvalid":false},)"
        R"("direction":"both","remote":{"host":{"_0":"Example.COM"}},"port":[443,443],"proto":"tcp","action":"allow",)"
        R"("lifetime":{"untilAppQuits":{"pid":812}},"enabled":true,"createdAt":1.5,"note":"n","profile":"Work",)"
        R"("group":"g","schedule":{"start":540,"end":1080,"weekdays":[2,3,4,5,6]},"quickFlag":true})");
    // decode gives an optional, and an empty one equals no rule, so a failed decode fails here as
    // well.
    EXPECT_EQ(JSON::decode<Rule>(JSON::encode(full)), full);
}

TEST(RuleJSON, QuickFlagIsStoredOnlyAsTrue) {
    Rule rule = minimalRule();
    rule.setQuick(true);
    EXPECT_NE(encoded(rule).find(R"("quickFlag":true)"), std::string::npos);
    // Clearing the flag must remove the key, not write false, so the text equals that of a rule
    // that never had it.
    rule.setQuick(false);
    EXPECT_EQ(encoded(rule), minimalJSON);

    // Stored text may still say false, though the encoder does not write it; such a rule has to
    // decode as not quick.
    const auto storedFalse = JSON::decode<Rule>(JSON::bytesOf(minimalJSONWith("quickFlag", "false")));
    ASSERT_TRUE(storedFalse);
    EXPECT_FALSE(storedFalse->isQuick());
}

TEST(RuleJSON, EveryEnumerationPayloadCaseRoundTrips) {
    const RemoteMatcher remotes[] = {RemoteMatcher::any(), RemoteMatcher::host("h"), RemoteMatcher::domain("d.com"),
                                     RemoteMatcher::ip("1.2.3.4"), RemoteMatcher::cidr("10.0.0.0/8")};
    // The process number -3 shows that the sign survives.
    const Lifetime lifetimes[] = {Lifetime::once(), Lifetime::untilAppQuits(-3), Lifetime::untilRestart(),
                                  Lifetime::forever()};
    for (const auto& remote : remotes) {
        Rule rule = minimalRule();
        rule.remote = remote;
        EXPECT_EQ(JSON::decode<Rule>(JSON::encode(rule)), rule) << encoded(rule);
    }
    for (const auto& lifetime : lifetimes) {
        Rule rule = minimalRule();
        rule.lifetime = lifetime;
        EXPECT_EQ(JSON::decode<Rule>(JSON::encode(rule)), rule) << encoded(rule);
    }
    // Fixes the shape of the payloads: an unnamed value goes under "_0", and a case without a
    // value is an empty object.
    EXPECT_EQ(JSON::textOf(JSON::encode(RemoteMatcher::domain("d.com"))), R"({"domain":{"_0":"d.com"}})");
    EXPECT_EQ(JSON::textOf(JSON::encode(Lifetime::untilRestart())), R"({"untilRestart":{}})");
}

// Each case replaces one key of a valid rule; `result` is the key's value after decoding and
// encoding again, or the start of the error for a rule that must not decode.
struct DecodeCase {
    const char* key;
    const char* value;  // empty: key removed
    bool decodes;
    const char* result;
};

// Rows worth knowing before a change: null for an optional key counts as absent, so nothing is
// written back. Unknown keys inside "remote" are not counted, so "host" beside "other" is still
// one case, while "host" beside "domain" is two and fails. The process number 3000000000 exceeds
// 2147483647, the largest signed 32-bit value, and is refused. Some values decode but are
// rewritten: a lower-case identifier returns in capitals, and weekdays [2,2,3] return as [2,3].
const DecodeCase decodeCases[] = {
    {"port", "[8080,80]", false, "port: Range requires lowerBound <= upperBound"},
    {"port", "[0,65535]", true, "[0,65535]"},
    {"port", "[1,70000]", false, "port:"},
    {"port", "[1]", false, "port:"},
    {"port", "\"443\"", false, "port:"},
    {"port", "null", true, ""},
    {"remote", R"({"host":{"_0":"a"},"domain":{"_0":"a"}})", false,
     "remote: Invalid number of keys found, expected one."},
    {"remote", R"({})", false, "remote: Invalid number of keys found, expected one."},
    {"remote", R"({"host":{"_0":"a","x":1},"other":5})", true, R"({"host":{"_0":"a"}})"},
    {"remote", R"({"host":{}})", false, "remote: No value associated with key \"_0\"."},
    {"remote", R"({"host":{"_0":7}})", false, "remote:"},
    {"remote", R"({"any":true})", false, "remote:"},
    {"remote", R"("any")", false, "remote:"},
    {"lifetime", R"({"untilAppQuits":{"pid":812}})", true, R"({"untilAppQuits":{"pid":812}})"},
    {"lifetime", R"({"untilAppQuits":{}})", false, "lifetime:"},
    {"lifetime", R"({"untilAppQuits":{"pid":3000000000}})", false, "lifetime:"},
    {"lifetime", R"({"forever":{},"once":{}})", false, "lifetime: Invalid number of keys found, expected one."},
    {"direction", R"("Outbound")", false, "direction:"},
    {"direction", R"("both")", true, R"("both")"},
    {"proto", R"("icmp")", true, R"("icmp")"},
    {"proto", R"("sctp")", false, "proto:"},
    {"action", R"("Deny")", false, "action:"},
    {"enabled", "", false, "No value associated with key \"enabled\"."},
    {"enabled", "null", false, "Expected a value for key \"enabled\""},
    {"enabled", "1", false, "enabled:"},
    {"id", R"("6f9619ff-8b86-4011-b42d-00cf4fc964ff")", true, R"("6F9619FF-8B86-4011-B42D-00CF4FC964FF")"},
    {"id", R"("not-a-uuid")", false, "id:"},
    {"createdAt", R"("2001-01-01")", false, "createdAt:"},
    {"createdAt", "-12.25", true, "-12.25"},
    {"app", R"({"path":"/x","isPlatformBinary":false})", false, "app:"},
    {"app", "null", true, ""},
    {"schedule", R"({"start":1320,"end":420,"weekdays":[2,2,3]})", true,
     R"({"start":1320,"end":420,"weekdays":[2,3]})"},
    {"schedule", R"({"start":1320,"end":420})", false, "schedule:"},
    {"note", "5", false, "note:"},
    {"unknownKey", "[1,2]", true, ""},
};

TEST(RuleJSON, DecodesStrictlyAndIgnoresUnknownKeys) {
    for (const auto& c : decodeCases) {
        const auto json = minimalJSONWith(c.key, c.value);
        const auto decoded = JSON::decodeOrError<Rule>(JSON::bytesOf(json));
        // Must stop on a mismatch, because the lines below read either the error or the value
        // according to c.decodes.
        ASSERT_EQ(decoded.has_value(), c.decodes) << json;
        if (!c.decodes) {
            // Only the start is compared, so a row such as "port:" fixes where the error lies and
            // leaves its wording free.
            EXPECT_TRUE(decoded.error().message.starts_with(c.result)) << json << " -> " << decoded.error().message;
            continue;
        }
        const auto again = JSON::Value::parse(encoded(*decoded));
        // An absent key becomes empty text, which is what rows that expect nothing written compare
        // with. contains() is asked first because `again` is const and [] could not add the key.
        const std::string written = again.contains(c.key) ? again[c.key].dump() : "";
        EXPECT_EQ(written, c.result) << json;
    }
}

TEST(RuleValues, EqualityAndHashingTakeEveryField) {
    Rule a = minimalRule();
    Rule b = a;
    b.note = "different";
    EXPECT_NE(a, b);
    // Unequal values may share a hash in general; this relies on these two not doing so, and shows
    // that the note takes part.
    EXPECT_NE(std::hash<Rule>{}(a), std::hash<Rule>{}(b));
    EXPECT_NE(Lifetime::untilAppQuits(0), Lifetime::untilAppQuits(812));
    EXPECT_EQ(Lifetime::once(), Lifetime::once());
    // The same text under another kind of matcher must differ, both here and in the hash below, or
    // a host rule could stand in for a domain rule.
    EXPECT_NE(RemoteMatcher::host("a"), RemoteMatcher::domain("a"));
    EXPECT_NE(std::hash<RemoteMatcher>{}(RemoteMatcher::host("a")),
              std::hash<RemoteMatcher>{}(RemoteMatcher::domain("a")));
    // Matchers compare their text as given, with no folding of case.
    EXPECT_NE(RemoteMatcher::host("a"), RemoteMatcher::host("A"));
}

// Parsing gives an empty optional for text that is not an exact raw value; capitals are not
// folded.
TEST(RuleValues, TextEnumerationsParseExactly) {
    EXPECT_EQ(fromRawValue<Direction>("both"), Direction::both);
    EXPECT_EQ(fromRawValue<Direction>("Both"), std::nullopt);
    EXPECT_EQ(fromRawValue<NetProto>("udp"), NetProto::udp);
    EXPECT_EQ(fromRawValue<Action>(""), std::nullopt);
    EXPECT_EQ(rawValue(Action::deny), "deny");
}

}  // namespace
}  // namespace tolva
