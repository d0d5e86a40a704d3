#include "orders/CommandInterpreter.h"

#include <algorithm>

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "orders/OrderText.h"
#include "orders/OrderVocabulary.h"
#include "shields/BlockedPageKey.h"
#include "shields/BrandCatalog.h"

namespace tolva::CommandInterpreter {
namespace {

using Mode = FirewallCommand::OperatingMode;

// An order of this many words or more names a mode only with a word that announces one.
constexpr std::size_t longOrderWords = 7;

std::string trimmed(std::string_view text) { return std::string(unicode::trimmingWhitespace(text)); }

std::optional<std::string> nonEmpty(std::string text) {
    return text.empty() ? std::nullopt : std::optional(std::move(text));
}

std::vector<std::string> words(std::string_view text) { return text::splitDroppingEmpty(text, " "); }

std::string joinedWords(std::string_view text) { return text::joined(words(text), " "); }

// How a spaced phrase is looked for in a padded text: between spaces.
std::string asWords(std::string_view phrase) {
    return isUnspaced(phrase) ? std::string(phrase) : " " + std::string(phrase) + " ";
}

// Characters that wrap an address in running text: quotes, brackets and punctuation.
constexpr std::string_view addressWrappers[] = {"\"", "'", "“", "”", "‘", "’", "«", "»", "<", ">", "(",
                                                ")",  "[", "]", "{", "}", ",", ";", ":", "!", "?", "."};

std::string_view trimmingAddressWrappers(std::string_view piece) {
    for (bool changed = true; changed;) {
        changed = false;
        const std::string_view spaceless = unicode::trimmingWhitespace(piece);
        if (spaceless.size() != piece.size()) changed = true;
        piece = spaceless;
        for (const std::string_view wrapper : addressWrappers) {
            if (piece.starts_with(wrapper)) {
                piece.remove_prefix(wrapper.size());
                changed = true;
            }
            if (piece.ends_with(wrapper)) {
                piece.remove_suffix(wrapper.size());
                changed = true;
            }
        }
    }
    return piece;
}

// The pieces of a text between runs of white space.
std::vector<std::string_view> whitespaceSeparated(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    const auto characters = unicode::characters(text);
    std::size_t offset = 0;
    for (const std::string_view character : characters) {
        if (unicode::trimmingWhitespace(character).empty()) {
            if (offset > start) pieces.push_back(text.substr(start, offset - start));
            start = offset + character.size();
        }
        offset += character.size();
    }
    if (text.size() > start) pieces.push_back(text.substr(start));
    return pieces;
}

bool turnsOff(std::string_view normalized) { return mentionsAny(normalized, vocabulary().offWords); }

// An order to leave a mode must not switch it on: leaving autopilot or silent answering goes back
// to asking; leaving the alert mode says nothing of what should follow, so nothing is read.
std::optional<FirewallCommand> operatingMode(std::string_view n) {
    const Vocabulary& v = vocabulary();
    if (mentionsAny(n, v.autopilotPhrases)) return FirewallCommand::mode(turnsOff(n) ? Mode::alert : Mode::autopilot);
    if (mentionsAny(n, v.silentWords)) {
        if (turnsOff(n)) return FirewallCommand::mode(Mode::alert);
        return FirewallCommand::mode(mentionsAny(n, v.blockVerbs) ? Mode::silentDeny : Mode::silentAllow);
    }
    return std::nullopt;
}

std::optional<bool> switchedOnOrOff(std::string_view n, std::span<const std::string> phrases,
                                    std::span<const std::string> alsoOff) {
    const Vocabulary& v = vocabulary();
    if (!mentionsAny(n, phrases)) return std::nullopt;
    if (mentionsAny(n, v.offWords) && !mentionsAny(n, v.onWords)) return false;
    return !mentionsAny(n, v.unblockPhrases) && !mentionsAny(n, alsoOff);
}

}  // namespace

std::optional<FirewallCommand> parse(std::string_view order) {
    const std::string n = normalize(order);
    if (n.empty()) return std::nullopt;
    const Vocabulary& v = vocabulary();

    const bool unblocks = mentionsAny(n, v.unblockPhrases);
    const bool allows = mentionsAny(n, v.allowVerbs);
    const bool blocks = mentionsAny(n, v.blockVerbs);
    const bool forbids = mentionsAny(n, v.neverAllowPhrases);
    const bool hasVerb = blocks || allows || unblocks;
    if (hasVerb) {
        if (auto page = blockedPage(order))
            return FirewallCommand::blockPage(std::move(*page), forbids || !(unblocks || allows));
    }

    const bool isLong = words(n).size() >= longOrderWords;
    if (mentionsAny(n, v.modeWords) || (!isLong && !hasVerb)) {
        for (const auto& [level, phrases] : v.securityLevels) {
            if (!mentionsAny(n, phrases)) continue;
            // Leaving a security mode names no mode to go to.
            if (turnsOff(n)) return std::nullopt;
            return FirewallCommand::securityLevel(level);
        }
    }
    if (auto mode = operatingMode(n)) return mode;
    if (mentionsAny(n, v.alertPhrases)) {
        if (turnsOff(n)) return std::nullopt;
        return FirewallCommand::mode(Mode::alert);
    }
    if (mentionsAny(n, v.killSwitchPhrases)) {
        // The phrase goes first: "отключи интернет" holds an off word but switches the kill switch on.
        const std::string rest = trimmed(removingPhrases(v.killSwitchPhrases, n));
        return FirewallCommand::killSwitch(!mentionsAny(rest, v.offWords));
    }
    if (!hasVerb && mentionsAny(n, v.firewallWords)) {
        if (mentionsAny(n, v.offWords)) return FirewallCommand::firewall(false);
        if (mentionsAny(n, v.onWords)) return FirewallCommand::firewall(true);
    }
    if (auto toggle = parseToggle(n, hasVerb)) return toggle;

    Action action;
    if (forbids)
        action = Action::deny;
    else if (unblocks || allows)
        action = Action::allow;
    else if (blocks)
        action = Action::deny;
    else
        return std::nullopt;
    auto [app, target] = appAndTarget(n);
    if (!app && !target) return std::nullopt;
    return FirewallCommand::rule(action, std::move(app), std::move(target));
}

std::optional<std::string> blockedPage(std::string_view typed) {
    for (const std::string_view piece : whitespaceSeparated(typed)) {
        const std::string_view address = trimmingAddressWrappers(piece);
        if (address.find('.') == std::string_view::npos || address.find('/') == std::string_view::npos) continue;
        auto key = BlockedPageKey::make(address);
        if (key && !BlockedPageKey::split(*key).rest.empty()) return key;
    }
    return std::nullopt;
}

std::optional<FirewallCommand> parseToggle(std::string_view n, bool hasVerb) {
    const Vocabulary& v = vocabulary();
    if (auto on = switchedOnOrOff(n, v.childSafetyPhrases, {})) return FirewallCommand::childSafety(*on);
    if (auto on = switchedOnOrOff(n, v.safariOnlyPhrases, v.allowVerbs)) return FirewallCommand::safariOnly(*on);
    if (!hasVerb) return std::nullopt;

    const auto [app, target] = appAndTarget(n);
    const auto& name = target ? target : app;
    if (!name) return std::nullopt;
    const std::string key = stripFiller(*name, v.fillerWords);
    const bool allowed = mentionsAny(n, v.allowVerbs) && !mentionsAny(n, v.neverAllowPhrases);
    for (const auto& [shield, keywords] : shieldKeywords()) {
        if (keywords.contains(key))
            return FirewallCommand::shield(shield, !mentionsAny(n, v.unblockPhrases) && !allowed);
    }
    return std::nullopt;
}

AppAndTarget appAndTarget(std::string_view n) {
    const Vocabulary& v = vocabulary();
    const std::string p = removingPhrases(v.commandWords, n);
    if (const auto separator = firstMentioned(p, v.targetSeparators)) {
        const std::string needle = asWords(v.targetSeparators[*separator]);
        const auto at = p.find(needle);
        return {nonEmpty(dropStopWords(std::string_view(p).substr(0, at))),
                nonEmpty(dropStopWords(std::string_view(p).substr(at + needle.size())))};
    }
    if (mentionsAny(p, v.connectionWords))
        return {nonEmpty(dropStopWords(removingPhrases(v.connectionWords, p))), std::nullopt};
    return {std::nullopt, nonEmpty(dropStopWords(p))};
}

std::string dropStopWords(std::string_view name) {
    const auto& stopWords = vocabulary().stopWords;
    std::vector<std::string> kept;
    for (std::string word : words(name)) {
        if (isUnspaced(word)) {
            for (const std::string& stopWord : stopWords) {
                if (isUnspaced(stopWord)) text::replaceAll(word, stopWord, "");
            }
        }
        if (!word.empty() && !std::ranges::binary_search(stopWords, word)) kept.push_back(std::move(word));
    }
    return trimmed(text::joined(kept, " "));
}

std::string stripFiller(std::string_view text, std::span<const std::string> phrases) {
    return joinedWords(removingPhrases(vocabulary().stopWords, removingPhrases(phrases, text)));
}

const std::vector<std::pair<Shield, std::set<std::string>>>& shieldKeywords() {
    static const auto keywords = [] {
        std::vector<std::pair<Shield, std::set<std::string>>> rows;
        for (const auto& [shield, phrases] : vocabulary().shields) {
            std::set<std::string> names;
            for (const std::string& phrase : phrases) {
                std::string name = stripFiller(phrase, vocabulary().fillerWords);
                if (!name.empty()) names.insert(std::move(name));
            }
            rows.emplace_back(shield, std::move(names));
        }
        return rows;
    }();
    return keywords;
}

const std::vector<std::string>& companyNames() {
    static const auto names = [] {
        std::vector<std::string> list;
        for (const auto& entry : BrandCatalog::entries()) list.push_back(entry.brand.name);
        return list;
    }();
    return names;
}

std::optional<std::string> target(std::string_view phrase) {
    const std::string lowered = unicode::lowercased(unicode::trimmingWhitespace(phrase));
    if (lowered.empty()) return std::nullopt;
    const auto phraseWords = unicode::splitWords(lowered);
    for (const std::string& name : companyNames()) {
        const std::string loweredName = unicode::lowercased(name);
        if (loweredName == lowered) return name;
        const auto nameWords = unicode::splitWords(loweredName);
        if (!nameWords.empty() && !std::ranges::search(phraseWords, nameWords).empty()) return name;
    }
    return std::nullopt;
}

std::vector<std::string> brandSuffixes(std::string_view name) {
    const std::string lowered = unicode::lowercased(name);
    for (const auto& entry : BrandCatalog::entries()) {
        if (unicode::lowercased(entry.brand.name) == lowered) return entry.suffixes;
    }
    return {};
}

}  // namespace tolva::CommandInterpreter
