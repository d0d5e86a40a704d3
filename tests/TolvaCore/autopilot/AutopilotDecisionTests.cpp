/*
 * Checks how an autopilot decision is put into words and compared. A feature key is turned into a
 * short phrase by reasonText, and explanation joins such phrases, adding an arrow taken from the
 * sign of each weight. Reasons are read in the order in which they are stored, so whoever builds a
 * decision has to sort them first. Equality looks at the choice and the probability and passes
 * over reasons and habit.
 */
#include <gtest/gtest.h>

#include "autopilot/AutopilotDecision.h"

namespace tolva {
namespace {

using Choice = AutopilotDecision::Choice;

TEST(AutopilotDecision, ReasonTextOfEveryKeyFamily) {
    // The family ends at the first colon, so an app key such as system:curl may hold a colon
    // itself; in a combined key the bar separates the two values. A mode name without a text of
    // its own is shown as it stands (lab mode), and a key without a phrase comes back unchanged,
    // as concept:ads does.
    const std::pair<const char*, const char*> cases[] = {
        {"cat:telemetry", "telemetry traffic"},
        {"brand:Apple", "Apple"},
        {"domain:example.com", "example.com"},
        {"app+domain:system:curl|example.com", "this app → example.com"},
        {"country:DE", "country DE"},
        {"port:443", "port 443"},
        {"team:ABCDE12345", "developer ABCDE12345"},
        {"app:system:curl", "this app"},
        {"net:wifi-1f", "this network"},
        {"mode:coffeeShop", "Coffee shop mode"},
        {"mode:lab", "lab mode"},
        {"mode:", " mode"},
        {"mode+app:paranoid|system:curl", "this app in Paranoid mode"},
        {"mode+cat:coffeeShop|telemetry", "telemetry traffic in Coffee shop mode"},
        {"mode+domain:home|example.com", "example.com in Home mode"},
        {"mode+concept:underAttack|ads", "ads in Under attack mode"},
        {"net+app:wifi-1f|system:curl", "this app on this network"},
        {"net+cat:wifi-1f|telemetry", "telemetry traffic on this network"},
        {"net+domain:wifi-1f|example.com", "example.com on this network"},
        {"net+concept:wifi-1f|tracking", "tracking on this network"},
        {"open-network+cat:telemetry", "telemetry traffic on open Wi-Fi"},
        {"concept:ads", "concept:ads"},
        {"dir:inbound", "dir:inbound"},
        {"proto:udp", "proto:udp"},
        {"system-binary", "system tool"},
        {"unsigned", "unsigned app"},
        {"invalid-signature", "invalid signature"},
        {"ip-only", "no hostname"},
        {"unknown-company", "unknown company"},
        {"new-for-app", "new destination for this app"},
        {"familiar", "familiar destination"},
        {"plaintext-port", "unencrypted port"},
        {"night", "night-time"},
        {"open-network", "open Wi-Fi"},
        {"bias", "bias"},
        {"day", "day"},
    };
    for (const auto& [key, text] : cases) EXPECT_EQ(AutopilotDecision::reasonText(key), text) << key;
}

TEST(AutopilotDecision, ExplanationNamesTheFirstThreeReasonsAndTheirDirection) {
    const auto explanation = [](std::vector<AutopilotDecision::Reason> reasons) {
        return AutopilotDecision{Choice::deny, 0.9, std::move(reasons), std::nullopt}.explanation();
    };
    // Four reasons go in and three come out: port:443 is cut because it stands fourth, not because
    // its weight is negative.
    EXPECT_EQ(explanation({{"cat:telemetry", 2.2}, {"new-for-app", 0.7}, {"unknown-company", 0.5}, {"port:443", -0.4}}),
              "telemetry traffic ↑block, new destination for this app ↑block, unknown company ↑block");
    EXPECT_EQ(explanation({{"system-binary", -2.8}, {"cat:telemetry", 2.2}, {"port:443", -0.4}}),
              "system tool ↓allow, telemetry traffic ↑block, port 443 ↓allow");
    // The order given is kept, although the weights pull in different directions; nothing is
    // grouped by arrow.
    EXPECT_EQ(explanation({{"port:53", -0.8}, {"new-for-app", 0.7}, {"cat:unknown", 0.6}, {"ip-only", 0.6}}),
              "port 53 ↓allow, new destination for this app ↑block, unknown traffic ↑block");
    // Zero counts as allow, since the block arrow needs a weight above zero.
    EXPECT_EQ(explanation({{"day", 0}}), "day ↓allow");
    EXPECT_EQ(explanation({}), "");
}

TEST(AutopilotDecision, EqualByChoiceAndProbabilityOnly) {
    const AutopilotDecision a{Choice::deny, 0.9, {{"cat:telemetry", 2.2}}, std::nullopt};
    // Differs from a in reasons and habit and still equals it, so a test that cares about reasons
    // has to compare them separately.
    const AutopilotDecision b{Choice::deny, 0.9, {}, LearnedHabit::similar(true, 2, {"a.example"})};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, (AutopilotDecision{Choice::ask, 0.9, {}, std::nullopt}));
    EXPECT_EQ(fromRawValue<Choice>("deny"), Choice::deny);
    // Raw names match with their case; another spelling gives no value instead of a default
    // choice.
    EXPECT_EQ(fromRawValue<Choice>("Deny"), std::nullopt);
}

}  // namespace
}  // namespace tolva
