/*
 * Talks to the assistant model in both directions: it builds the text that asks for one JSON
 * object, and it turns the answer into a firewall command. systemText puts the app names between
 * two fixed texts. decodeReply cuts the object out of the reply, reads its members through small
 * helpers and chooses the command by "type". The two halves are tied by words alone: a type or
 * value offered in the texts has to be one that decodeReply and caseNamed can match. Nothing is
 * kept between calls.
 */
#include "commands/ModelOrders.h"

#include <algorithm>

#include "agents/AgentExplain.h"
#include "foundation/RawValue.h"
#include "foundation/Unicode.h"
#include "json/JSONDocument.h"
#include "security/SecurityLevel.h"
#include "shields/Shield.h"

namespace sentora::ModelOrders {
namespace {

// Ends right after "Known apps: " because systemText appends the names there. The types listed
// here are compared letter for letter in decodeReply, so renaming one means changing both places.
// The values for security, mode and shield are matched to enum names by caseNamed, without regard
// to case.
constexpr std::string_view promptStart =
    "You convert a user's firewall order into JSON. Reply with ONE JSON object and nothing else.\n"
    "Schema: {\"type\": \"rule\"|\"security\"|\"mode\"|\"kill_switch\"|\"firewall\"|\"shield\"|\"child_safety\"|"
    "\"safari_only\",\n"
    "\"action\": \"allow\"|\"block\", \"app\": string|null, \"target\": string|null, \"value\": string|null}\n"
    "- rule: app = application name, target = ONE named company, website, domain or IP (null = everything).\n"
    "- shield: a whole CATEGORY of websites, never a single named site. action = \"block\" (turn the shield on) or\n"
    "  \"allow\" (turn it off); value = \"nsfw\" (porn, adult, explicit, sex sites) | \"gambling\" (betting, casinos, "
    "lottery) |\n"
    "  \"drugs\" | \"gaming\" (online games, video games, game stores) | \"adsTrackers\" (ads, trackers) |\n"
    "  \"malwareScams\" (malware, viruses, scams, phishing) | \"socialMedia\" (Facebook, Instagram, TikTok, "
    "Snapchat,\n"
    "  X/Twitter and other social networks as a whole category; a single named site like \"block Instagram\" is a "
    "rule).\n"
    "- child_safety: the one-click preset for a child's computer (adult, gambling, drug and game sites blocked, Safari "
    "only);\n"
    "  value = \"on\"|\"off\".\n"
    "- safari_only: only Safari may go online (other browsers blocked); value = \"on\"|\"off\". An order that names\n"
    "  another browser (Chrome, Firefox, Edge, Brave, Opera, Arc) is about safari_only, never child_safety.\n"
    "A named site is a rule even if it is a game or an adult site: \"block Roblox\" → rule, \"block online games\" → "
    "shield.\n"
    "- security: value = \"home\"|\"agent\"|\"coffeeShop\"|\"paranoid\"|\"underAttack\" (\"agent\" = Agent profile: "
    "guards AI agents such as Claude Code).\n"
    "- mode: value = \"alert\"|\"autopilot\"|\"silentAllow\"|\"silentDeny\" (\"autopilot\" is the feature called "
    "Vigila Pilot:\n"
    "  \"use Vigila Pilot\" → {\"type\":\"mode\",\"value\":\"autopilot\"}).\n"
    "- kill_switch / firewall: value = \"on\"|\"off\".\n"
    "Known apps: ";

// Opens with the full stop that closes the app list. The examples show null for whatever an order
// leaves out, which textMember then reads as absent.
constexpr std::string_view promptEnd =
    ".\n"
    "The order can be in any language (English, French, German, Spanish, Portuguese, Italian, Russian, Ukrainian, "
    "Polish,\n"
    "Turkish, Swedish, Norwegian, Chinese, Arabic…). Always answer with the JSON schema above, in English values.\n"
    "Write \"app\" and \"target\" as the official Latin-script name of the app or company, as people write it in "
    "English\n"
    "(微信 → WeChat, مايكروسوفت → Microsoft, Телеграм → Telegram, واتساب → WhatsApp), or the domain/IP exactly as "
    "given.\n"
    "Examples:\n"
    "\"block all Microsoft Teams connections\" → "
    "{\"type\":\"rule\",\"action\":\"block\",\"app\":\"Microsoft Teams\",\"target\":null,\"value\":null}\n"
    "\"never let Slack talk to Datadog\" → "
    "{\"type\":\"rule\",\"action\":\"block\",\"app\":\"Slack\",\"target\":\"Datadog\",\"value\":null}\n"
    "\"je suis dans un café\" → "
    "{\"type\":\"security\",\"action\":null,\"app\":null,\"target\":null,\"value\":\"coffeeShop\"}\n"
    "\"امنع مايكروسوفت من جمع بياناتي\" → "
    "{\"type\":\"rule\",\"action\":\"block\",\"app\":null,\"target\":\"Microsoft\",\"value\":null}\n"
    "\"别让微信连接到腾讯\" → "
    "{\"type\":\"rule\",\"action\":\"block\",\"app\":\"WeChat\",\"target\":\"Tencent\",\"value\":null}\n"
    "\"Я в аэропорту, будь осторожнее\" → "
    "{\"type\":\"security\",\"action\":null,\"app\":null,\"target\":null,\"value\":\"coffeeShop\"}\n"
    "\"Ich glaube, ich werde gehackt\" → "
    "{\"type\":\"security\",\"action\":null,\"app\":null,\"target\":null,\"value\":\"underAttack\"}\n"
    "\"Spotify'ın beni takip etmesini istemiyorum\" → "
    "{\"type\":\"rule\",\"action\":\"block\",\"app\":\"Spotify\",\"target\":null,\"value\":null}\n"
    "\"deja que Zoom funcione\" → "
    "{\"type\":\"rule\",\"action\":\"allow\",\"app\":\"Zoom\",\"target\":null,\"value\":null}\n"
    "\"stop my son playing online games\" → "
    "{\"type\":\"shield\",\"action\":\"block\",\"app\":null,\"target\":null,\"value\":\"gaming\"}\n"
    "\"block Roblox\" → "
    "{\"type\":\"rule\",\"action\":\"block\",\"app\":null,\"target\":\"Roblox\",\"value\":null}\n"
    "\"keine Pornoseiten mehr\" → "
    "{\"type\":\"shield\",\"action\":\"block\",\"app\":null,\"target\":null,\"value\":\"nsfw\"}\n"
    "\"bloquea las apuestas\" → "
    "{\"type\":\"shield\",\"action\":\"block\",\"app\":null,\"target\":null,\"value\":\"gambling\"}\n"
    "\"my kid uses this computer, make it safe\" → "
    "{\"type\":\"child_safety\",\"action\":null,\"app\":null,\"target\":null,\"value\":\"on\"}\n"
    "\"only allow Safari\" → "
    "{\"type\":\"safari_only\",\"action\":null,\"app\":null,\"target\":null,\"value\":\"on\"}\n"
    "\"games are fine again\" → "
    "{\"type\":\"shield\",\"action\":\"allow\",\"app\":null,\"target\":null,\"value\":\"gaming\"}\n"
    "\"turn off child safety\" → "
    "{\"type\":\"child_safety\",\"action\":null,\"app\":null,\"target\":null,\"value\":\"off\"}\n"
    "\"bloque les réseaux sociaux\" → "
    "{\"type\":\"shield\",\"action\":\"block\",\"app\":null,\"target\":null,\"value\":\"socialMedia\"}\n"
    "\"social media is fine again\" → "
    "{\"type\":\"shield\",\"action\":\"allow\",\"app\":null,\"target\":null,\"value\":\"socialMedia\"}";

// A member that is a text; null, numbers and other types count as absent.
std::optional<std::string> textMember(const tolva::JSON::Value& object, std::string_view key) {
    return tolva::JSON::stringMember(object, key);
}

// The first case whose name, lower-cased, equals `value`.
template <class E>
std::optional<E> caseNamed(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    for (const E candidate : tolva::allCases<E>()) {
        // Only the candidate is lower-cased here, so `value` has to arrive in lower case: a reply
        // of "coffeeShop" must already be "coffeeshop", or no case would match.
        if (tolva::unicode::lowercased(tolva::rawValue(candidate)) == *value) return candidate;
    }
    return std::nullopt;
}

// An absent word is not an off word. The whole text has to equal an entry of offWords, so "off"
// counts and "turn off" does not, and the caller lower-cases it first.
bool isOffWord(const std::optional<std::string>& word) {
    return word && std::ranges::find(offWords, std::string_view(*word)) != std::end(offWords);
}

}  // namespace

std::string systemText(std::span<const std::string> knownApps) {
    std::string names;
    // The span's order decides which names make the cut: of 60 apps, those at index 0 to 39 are
    // listed. With no apps the text reads "Known apps: ." and is still well formed.
    for (std::size_t i = 0; i < std::min(knownApps.size(), knownAppLimit); ++i) {
        if (i > 0) names += ", ";
        names += tolva::AgentExplain::fact(knownApps[i]);
    }
    return std::string(promptStart) + names + std::string(promptEnd);
}

// Leaves early with nothing at each step that fails, so that the branches below can count on a
// parsed object and a present type. The mapping is strict for names from a list and lenient for on
// and off.
std::optional<tolva::FirewallCommand> decodeReply(const std::optional<std::string>& reply,
                                                  std::string_view readingText) {
    using tolva::FirewallCommand;
    if (!reply) return std::nullopt;
    // For the reply `Sure: {"type":"mode"} ok`, open is 6 and close is 20, which gives a slice of
    // 15 characters. If the reply holds two objects, the slice runs from the start of the first to
    // the end of the second.
    const auto open = reply->find('{');
    const auto close = reply->rfind('}');
    // A reply such as "} {" has both braces but in the wrong order (open 2, close 0); the unsigned
    // length below would wrap around.
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    const std::string_view braced = std::string_view(*reply).substr(open, close - open + 1);
    const auto object =
        tolva::JSON::parse(std::span(reinterpret_cast<const std::uint8_t*>(braced.data()), braced.size()));
    // Members can be looked up by key only in an object, so this check comes before the first
    // textMember call.
    if (!object || !object->is_object()) return std::nullopt;

    // Kept as written, unlike value and action: "Rule" with a capital matches no branch and gives
    // nothing.
    const auto type = textMember(*object, "type");
    auto lowered = [&](std::string_view key) -> std::optional<std::string> {
        auto text = textMember(*object, key);
        if (text) text = tolva::unicode::lowercased(*text);
        return text;
    };
    const auto value = lowered("value");
    const auto action = lowered("action");
    // App and target keep their spelling, because it shows up again in the texts of the plan. An
    // empty text becomes absent: RulePlans::matchApps would find an empty name inside every
    // candidate's name.
    auto named = [&](std::string_view key) -> std::optional<std::string> {
        auto text = textMember(*object, key);
        if (text && text->empty()) text.reset();
        return text;
    };
    // On is the default. Only an off word in either member changes it, so
    // {"value":null,"action":"stop"} is off, while null in both is on.
    const bool on = !isOffWord(value) && !isOffWord(action);
    // Has to stand before the comparisons, which dereference `type`.
    if (!type) return std::nullopt;

    if (*type == "rule") {
        auto app = named("app");
        auto target = named("target");
        // One of the two is enough: an app alone means all its connections, a target alone means
        // all apps. With neither there is nothing to make a rule about.
        if (!app && !target) return std::nullopt;
        // Everything but "allow" denies, so "block", an unknown word and a missing action all lead
        // to a blocking rule.
        const auto verdict = action == "allow" ? tolva::Action::allow : tolva::Action::deny;
        return FirewallCommand::rule(verdict, std::move(app), std::move(target));
    }
    if (*type == "security") {
        const auto level = caseNamed<tolva::SecurityLevel>(value);
        // No fallback level: a value that caseNamed doesn't know gives no command at all, and the
        // mode branch below does the same.
        return level ? std::optional(FirewallCommand::securityLevel(*level)) : std::nullopt;
    }
    if (*type == "mode") {
        const auto mode = caseNamed<FirewallCommand::OperatingMode>(value);
        return mode ? std::optional(FirewallCommand::mode(*mode)) : std::nullopt;
    }
    // Unlike the list values, an unknown value doesn't fail here:
    // {"type":"kill_switch","value":null} turns the switch on.
    if (*type == "kill_switch") return FirewallCommand::killSwitch(on);
    if (*type == "firewall") return FirewallCommand::firewall(on);
    if (*type == "shield") {
        const auto shield = caseNamed<tolva::Shield>(value);
        // The shield's name has to be known, but its direction has a default: a missing action
        // compares unequal to "allow" and turns the shield on.
        return shield ? std::optional(FirewallCommand::shield(*shield, action != "allow")) : std::nullopt;
    }
    if (*type == "child_safety") {
        // When the order itself names another browser, "off" is taken to mean the browser limit,
        // and child safety stays untouched. The test reads the user's own words, because this
        // reply type carries no browser name.
        if (!on && tolva::Shields::mentionsOtherBrowser(readingText)) return FirewallCommand::safariOnly(false);
        return FirewallCommand::childSafety(on);
    }
    // The value is asked before the action. "on" wins outright, even beside the action "stop";
    // next, an off word in either member lifts the limit. With a null value the action decides:
    // "allow" lifts the limit, and "block" or nothing sets it.
    if (*type == "safari_only") {
        if (value == "on") return FirewallCommand::safariOnly(true);
        if (!on) return FirewallCommand::safariOnly(false);
        return FirewallCommand::safariOnly(action != "allow");
    }
    return std::nullopt;
}

}  // namespace sentora::ModelOrders
