/*
 * Pins the security modes from their names down to their effect on a single flow. policy() turns a
 * level into a SecurityPolicy of switches and blocked ports, and reason() weighs one flow against
 * it, giving the first objection or none. The tables hold strings, identifiers and switches
 * literally, so an accidental change to one of them fails here. For the flow tests, FlowCase rows
 * pass through contextOf to become the FlowContext that the policy functions take.
 */
#include <gtest/gtest.h>

#include "flow/FlowContext.h"
#include "hosts/Categorizer.h"
#include "security/SecurityLevel.h"
#include "security/SecurityPolicy.h"

namespace tolva {
namespace {

using Reason = SecurityPolicy::Reason;

TEST(SecurityLevel, CasesTitlesAndIconsInPickerOrder) {
    struct Row {
        SecurityLevel level;
        const char* raw;
        const char* title;
        const char* symbol;
    };
    // The row order is compared as well: allCases has to list the levels in this sequence.
    const Row rows[] = {
        {SecurityLevel::home, "home", "Home", "house"},
        {SecurityLevel::agent, "agent", "Agent profile", "brain.head.profile"},
        {SecurityLevel::coffeeShop, "coffeeShop", "Coffee shop", "cup.and.saucer"},
        {SecurityLevel::paranoid, "paranoid", "Paranoid", "eye.slash"},
        {SecurityLevel::underAttack, "underAttack", "Under attack", "exclamationmark.shield"},
    };
    const auto cases = allCases<SecurityLevel>();
    // The loop indexes rows by the position in cases, so a level without a row would read past the
    // array if the sizes were not asserted first.
    ASSERT_EQ(cases.size(), std::size(rows));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& row = rows[i];
        EXPECT_EQ(cases[i], row.level);
        EXPECT_EQ(rawValue(row.level), row.raw);
        EXPECT_EQ(fromRawValue<SecurityLevel>(row.raw), row.level);
        EXPECT_EQ(title(row.level), row.title);
        EXPECT_EQ(symbolName(row.level), row.symbol);
        // The wording of the summary is left free; an empty one fails.
        EXPECT_FALSE(summary(row.level).empty());
    }
    // Titles are not accepted as raw values: the lookup respects letter case, and "coffee shop"
    // with a space is unknown where "coffeeShop" is found.
    EXPECT_EQ(fromRawValue<SecurityLevel>("Home"), std::nullopt);
    EXPECT_EQ(fromRawValue<SecurityLevel>("coffee shop"), std::nullopt);
}

TEST(SecurityLevel, EachModeStandsForItsPolicy) {
    // The table rows below are positional, so their values must follow the field order of
    // SecurityPolicy. Read in pairs, agent is home plus the agent guard, and underAttack is
    // paranoid plus explicitAllowOnly.
    const std::set<std::uint16_t> mail{21, 23, 25, 110, 143, 389, 1883};
    // The two strictest modes add 80 and 8080 to the ports above, so plain web traffic still
    // passes in coffeeShop but not in paranoid or underAttack.
    const std::set<std::uint16_t> mailAndWeb{21, 23, 25, 80, 110, 143, 389, 1883, 8080};
    // denyInbound, blockLANServices, blockTelemetry, blockUnsigned, blockedPlaintextPorts,
    // autoAllowPlatformBinaries, explicitAllowOnly, blockExternalDrives, agentGuard
    const std::pair<SecurityLevel, SecurityPolicy> table[] = {
        {SecurityLevel::home, {false, false, false, false, {}, true, false, false, false}},
        {SecurityLevel::agent, {false, false, false, false, {}, true, false, false, true}},
        {SecurityLevel::coffeeShop, {true, true, false, false, mail, true, false, false, false}},
        {SecurityLevel::paranoid, {true, true, true, true, mailAndWeb, false, false, true, false}},
        {SecurityLevel::underAttack, {true, true, true, true, mailAndWeb, false, true, true, false}},
    };
    // Whole policies are compared, which also catches a switch that a level turns on when it
    // should stay off.
    for (const auto& [level, expected] : table) EXPECT_EQ(policy(level), expected) << rawValue(level);
}

TEST(SecurityLevel, CoffeeShopUpgradeOnlyFromHomeOnAnInsecureNetwork) {
    for (const auto level : allCases<SecurityLevel>()) {
        for (const auto network : allWiFiSecurityLevels) {
            // Just home gives way to coffeeShop. By the policy table above, the same switch would
            // take the agent guard from agent, and the telemetry and unsigned app blocks from
            // paranoid and underAttack.
            const bool upgrades = level == SecurityLevel::home &&
                                  (network == WiFiSecurityLevel::open || network == WiFiSecurityLevel::weak);
            EXPECT_EQ(coffeeShopUpgrade(level, network),
                      upgrades ? std::optional(SecurityLevel::coffeeShop) : std::nullopt)
                << rawValue(level) << " " << static_cast<int>(network);
        }
    }
}

TEST(SecurityPolicy, ReasonsHaveTheirTextsAndNumberedIdentifiers) {
    struct Row {
        Reason reason;
        const char* raw;
        const char* id;
        const char* text;
    };
    // The enumerator is called unsignedApp because unsigned is a C++ keyword, while its raw value
    // stays "unsigned". The identifiers differ in their last digit, 1 to 8, in the order of the
    // rows.
    const Row rows[] = {
        {Reason::inbound, "inbound", "5EC00000-0000-4000-8000-000000000001", "Incoming connection (security mode)"},
        {Reason::lanService, "lanService", "5EC00000-0000-4000-8000-000000000002",
         "Sharing service on the local network (security mode)"},
        {Reason::telemetry, "telemetry", "5EC00000-0000-4000-8000-000000000003", "Telemetry (security mode)"},
        {Reason::unsignedApp, "unsigned", "5EC00000-0000-4000-8000-000000000004", "Unsigned app (security mode)"},
        {Reason::plaintext, "plaintext", "5EC00000-0000-4000-8000-000000000005", "Unencrypted port (security mode)"},
        {Reason::notExplicitlyAllowed, "notExplicitlyAllowed", "5EC00000-0000-4000-8000-000000000006",
         "Not explicitly allowed (Under attack)"},
        {Reason::externalDrive, "externalDrive", "5EC00000-0000-4000-8000-000000000007",
         "Launched from an external drive (USB Network Protection)"},
        {Reason::agentNewDestination, "agentNewDestination", "5EC00000-0000-4000-8000-000000000008",
         "New destination for an AI agent (Agent profile)"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(rawValue(row.reason), row.raw);
        // Both directions are checked, since ruleID and reasonForRuleID must agree. The parse
        // result is dereferenced unchecked, so the literals in rows have to be valid UUIDs.
        EXPECT_EQ(SecurityPolicy::ruleID(row.reason).uuidString(), row.id);
        EXPECT_EQ(SecurityPolicy::reasonForRuleID(*UUID::parse(row.id)), row.reason);
        EXPECT_EQ(SecurityPolicy::text(row.reason), row.text);
    }
    // Near misses: the numbers just outside 1 to 8 under the same prefix, and a different prefix
    // that ends in the same last group as the inbound reason. The lookup must therefore compare
    // the whole identifier and not its final digits.
    for (const char* other : {"5EC00000-0000-4000-8000-000000000009", "5EC00000-0000-4000-8000-000000000000",
                              "B10C0000-0000-4000-8000-000000000101", "B10C0000-0000-4000-8000-000000000001"})
        EXPECT_EQ(SecurityPolicy::reasonForRuleID(*UUID::parse(other)), std::nullopt) << other;
}

// The defaults describe an outbound TCP flow without a host name, from a signed app that is not on
// an external drive, so a row states just what differs. An empty expected means that the policy
// raises no objection. Rows with designated initializers must keep the member order, and the
// essential flow test fills the first four members by position.
struct FlowCase {
    SecurityLevel level;
    const char* ip;
    std::uint16_t port;
    NetProto proto = NetProto::tcp;
    Direction direction = Direction::outbound;
    AppIdentity app = AppIdentity{"com.example.app", "TEAM", "/opt/app", false, false};
    std::optional<std::string> host = std::nullopt;
    bool fromExternalDrive = false;
    std::optional<Reason> expected = std::nullopt;
};

FlowContext contextOf(const FlowCase& c) {
    FlowContext flow(c.app, 42, c.host, c.ip, c.port, c.proto, c.direction, std::nullopt, Date{0});
    // The drive flag is no constructor argument and is set afterwards; without this line the
    // external drive rows would not carry their flag to the policy.
    flow.fromExternalDrive = c.fromExternalDrive;
    return flow;
}

TEST(SecurityPolicy, ThePerFlowCheckFollowsItsOrder) {
    // The single suffix entry covers api.vendor.example. The rows with metrics.other.example are
    // not in this list, yet paranoid still counts that host as telemetry, so the list is not the
    // sole way to be recognized.
    const Categorizer categorizer(Categorizer::File{.suffixes = {{"vendor.example", Category::telemetry}}});
    // The last two flags separate these apps: the first marks a platform binary and the second a
    // broken signature. Missing identifiers alone make an app unsigned, but the platform flag
    // excuses that, and a broken signature counts as unsigned even though identifiers are present.
    const AppIdentity unsignedTool{std::nullopt, std::nullopt, "/opt/tool", false, false};
    const AppIdentity brokenSignature{"com.example.app", "TEAM", "/opt/app", false, true};
    const AppIdentity platformTool{std::nullopt, std::nullopt, "/usr/bin/tool", true, false};
    // Rows that break two rules show the order: the LAN service is named before the unsigned app,
    // and the unsigned app before the external drive. Port 445 counts as a LAN service just at a
    // private address, and plaintext ports count just elsewhere, for outbound TCP; text that is no
    // address is treated as not private. The inbound rows and the agent row get no reason here
    // although their policies set denyInbound and agentGuard.
    const FlowCase cases[] = {
        {.level = SecurityLevel::coffeeShop, .ip = "192.168.1.20", .port = 445, .expected = Reason::lanService},
        {.level = SecurityLevel::coffeeShop, .ip = "192.168.1.20", .port = 443},
        {.level = SecurityLevel::coffeeShop, .ip = "192.168.1.20", .port = 25},  // private: never a plaintext block
        {.level = SecurityLevel::coffeeShop, .ip = "93.184.216.34", .port = 445},
        {.level = SecurityLevel::coffeeShop, .ip = "93.184.216.34", .port = 25, .expected = Reason::plaintext},
        {.level = SecurityLevel::coffeeShop, .ip = "93.184.216.34", .port = 80},
        {.level = SecurityLevel::coffeeShop, .ip = "192.168.1.20", .port = 445, .direction = Direction::inbound},
        {.level = SecurityLevel::coffeeShop, .ip = "not-an-address", .port = 25, .expected = Reason::plaintext},
        {.level = SecurityLevel::coffeeShop, .ip = "93.184.216.34", .port = 443, .app = unsignedTool},
        {.level = SecurityLevel::paranoid, .ip = "93.184.216.34", .port = 80, .expected = Reason::plaintext},
        {.level = SecurityLevel::paranoid, .ip = "93.184.216.34", .port = 8080, .expected = Reason::plaintext},
        {.level = SecurityLevel::paranoid, .ip = "93.184.216.34", .port = 80, .proto = NetProto::udp},
        {.level = SecurityLevel::paranoid, .ip = "93.184.216.34", .port = 80, .direction = Direction::inbound},
        {.level = SecurityLevel::paranoid,
         .ip = "93.184.216.34",
         .port = 443,
         .app = unsignedTool,
         .expected = Reason::unsignedApp},
        {.level = SecurityLevel::paranoid,
         .ip = "93.184.216.34",
         .port = 443,
         .app = brokenSignature,
         .expected = Reason::unsignedApp},
        {.level = SecurityLevel::paranoid, .ip = "93.184.216.34", .port = 443, .app = platformTool},
        {.level = SecurityLevel::paranoid,
         .ip = "192.168.1.20",
         .port = 445,
         .app = unsignedTool,
         .expected = Reason::lanService},
        {.level = SecurityLevel::paranoid,
         .ip = "93.184.216.34",
         .port = 443,
         .host = "api.vendor.example",
         .expected = Reason::telemetry},
        {.level = SecurityLevel::paranoid,
         .ip = "93.184.216.34",
         .port = 443,
         .host = "metrics.other.example",
         .expected = Reason::telemetry},
        {.level = SecurityLevel::paranoid,
         .ip = "93.184.216.34",
         .port = 443,
         .fromExternalDrive = true,
         .expected = Reason::externalDrive},
        {.level = SecurityLevel::underAttack,
         .ip = "93.184.216.34",
         .port = 443,
         .app = unsignedTool,
         .fromExternalDrive = true,
         .expected = Reason::unsignedApp},
        {.level = SecurityLevel::coffeeShop,
         .ip = "93.184.216.34",
         .port = 443,
         .host = "metrics.other.example",
         .fromExternalDrive = true},
        {.level = SecurityLevel::home,
         .ip = "93.184.216.34",
         .port = 25,
         .app = unsignedTool,
         .host = "metrics.other.example",
         .fromExternalDrive = true},
        {.level = SecurityLevel::agent,
         .ip = "192.168.1.20",
         .port = 445,
         .app = unsignedTool,
         .fromExternalDrive = true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(policy(c.level).reason(contextOf(c), categorizer), c.expected)
            << rawValue(c.level) << " " << c.ip << ":" << c.port;
    }
}

TEST(SecurityPolicy, EssentialFlowsAreNameServicesAndPrivateAddresses) {
    const std::pair<FlowCase, bool> cases[] = {
        {{SecurityLevel::home, "93.184.216.34", 853}, true},
        {{SecurityLevel::home, "93.184.216.34", 53, NetProto::udp}, true},
        {{SecurityLevel::home, "224.0.0.251", 5353, NetProto::udp}, true},
        {{SecurityLevel::home, "fe80::1", 8443}, true},
        {{SecurityLevel::home, "10.0.0.1", 443}, true},
        {{SecurityLevel::home, "93.184.216.34", 443}, false},
        {{SecurityLevel::home, "not-an-address", 443}, false},
    };
    for (const auto& [c, essential] : cases)
        EXPECT_EQ(SecurityPolicy::isEssential(contextOf(c)), essential) << c.ip << ":" << c.port;
}

}  // namespace
}  // namespace tolva
