/*
 * Turns a typed order into one firewall command by matching it against the vocabulary's phrase
 * lists. Phrases are looked for in the normalised text, while page addresses and clause
 * punctuation come from the typed one. The readings run in a fixed order (page, security level,
 * operating mode, kill switch, firewall, toggles, then an app or target rule) and the first that
 * fits decides, so moving one changes what ambiguous orders mean. Shield keywords and the order's
 * own name pass through the same stripping before they are compared.
 */
#include "orders/CommandInterpreter.h"

#include <algorithm>

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "orders/OrderText.h"
#include "orders/OrderVocabulary.h"
#include "orders/TimePhrases.h"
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
    // The spaces keep a short word from being found inside a longer one, "to" in "photo" for
    // example.
    return isUnspaced(phrase) ? std::string(phrase) : " " + std::string(phrase) + " ";
}

// Characters that wrap an address in running text: quotes, brackets and punctuation.
constexpr std::string_view addressWrappers[] = {"\"", "'", "“", "”", "‘", "’", "«", "»", "<", ">", "(",
                                                ")",  "[", "]", "{", "}", ",", ";", ":", "!", "?", "."};

std::string_view trimmingAddressWrappers(std::string_view piece) {
    // Wrappers nest in any order, so passes repeat until one changes nothing: in
    // ("example.com/a"). the first pass takes the outer bracket and the full stop, the second the
    // opening quote and closing bracket, the third the last quote.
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
            // Equal offsets mean two spaces in a row or one at the start, and give no empty piece.
            if (offset > start) pieces.push_back(text.substr(start, offset - start));
            start = offset + character.size();
        }
        offset += character.size();
    }
    if (text.size() > start) pieces.push_back(text.substr(start));
    return pieces;
}

// Where one order of a sentence ends and the next begins, in the typed text.
constexpr std::string_view clausePunctuation[] = {",",  ";",  "!",  "?", "，", "、", "；",
                                                  "！", "？", "。", "،", "؛",  "؟"};

// The clauses of an order, each normalised: the typed text cut at clause punctuation and at a
// full stop before white space, then at the words that join clauses.
std::vector<std::string> clauses(std::string_view normalized, std::string_view typed) {
    std::vector<std::string> pieces;
    if (typed.empty()) {
        pieces.emplace_back(normalized);
    } else {
        // Newline serves as the one cut mark, so a line break in the typed text separates clauses
        // too.
        std::string marked(typed);
        for (const std::string_view mark : clausePunctuation) text::replaceAll(marked, mark, "\n");
        // The space is part of the pattern, so the dot in "example.com" does not cut.
        text::replaceAll(marked, ". ", "\n");
        for (const std::string& piece : text::splitDroppingEmpty(marked, "\n")) pieces.push_back(normalize(piece));
    }
    const auto& joiners = vocabulary().clauseWords;
    std::vector<std::string> result;
    for (const std::string& piece : pieces) {
        result.emplace_back();
        for (const std::string& word : words(piece)) {
            if (std::ranges::find(joiners, word) != joiners.end()) {
                result.emplace_back();
            } else {
                if (!result.back().empty()) result.back().push_back(' ');
                result.back().append(word);
            }
        }
    }
    return result;
}

// Whether the order asks to leave what `phrases` name: a clause that names it holds, besides the
// name, an off word and no on word. An off word in another clause is about something else
// ("enable autopilot, stop the prompts"), and one inside the name is part of it ("отключи
// интернет" switches the kill switch on).
class Leaving {
public:
    // Keeps views, so both texts must outlive the object.
    Leaving(std::string_view normalized, std::string_view typed) : normalized_(normalized), typed_(typed) {}

    bool leaves(std::span<const std::string> phrases) {
        const Vocabulary& v = vocabulary();
        if (!mentionsAny(normalized_, v.offWords)) return false;
        if (!clauses_) clauses_ = clauses(normalized_, typed_);
        return std::ranges::any_of(*clauses_, [&](const std::string& clause) {
            if (!mentionsAny(clause, phrases)) return false;
            const std::string rest = removingPhrases(phrases, clause);
            return mentionsAny(rest, v.offWords) && !mentionsAny(rest, v.onWords);
        });
    }

private:
    std::string_view normalized_;
    std::string_view typed_;
    std::optional<std::vector<std::string>> clauses_;  // worked out only for an order with an off word
};

// An order to leave a mode must not switch it on: leaving autopilot or silent answering goes back
// to asking; leaving the alert mode says nothing of what should follow, so nothing is read.
std::optional<FirewallCommand> operatingMode(std::string_view n, Leaving& leaving) {
    const Vocabulary& v = vocabulary();
    // Autopilot is tested before silence, so an order that names both is read as autopilot.
    if (mentionsAny(n, v.autopilotPhrases))
        return FirewallCommand::mode(leaving.leaves(v.autopilotPhrases) ? Mode::alert : Mode::autopilot);
    if (mentionsAny(n, v.silentWords)) {
        if (leaving.leaves(v.silentWords)) return FirewallCommand::mode(Mode::alert);
        return FirewallCommand::mode(mentionsAny(n, v.blockVerbs) ? Mode::silentDeny : Mode::silentAllow);
    }
    return std::nullopt;
}

std::optional<bool> switchedOnOrOff(std::string_view n, std::span<const std::string> phrases,
                                    std::span<const std::string> alsoOff) {
    const Vocabulary& v = vocabulary();
    if (!mentionsAny(n, phrases)) return std::nullopt;
    // An off word decides alone just when no on word stands beside it. Otherwise naming the
    // feature switches it on, unless an unblock phrase or one of alsoOff speaks against it.
    if (mentionsAny(n, v.offWords) && !mentionsAny(n, v.onWords)) return false;
    return !mentionsAny(n, v.unblockPhrases) && !mentionsAny(n, alsoOff);
}

}  // namespace

std::optional<FirewallCommand> parse(std::string_view order) { return parseNormalized(normalize(order), order); }

std::optional<FirewallCommand> parseNormalized(std::string_view n, std::string_view order) {
    if (n.empty()) return std::nullopt;
    const Vocabulary& v = vocabulary();
    Leaving leaving(n, order);

    const bool unblocks = mentionsAny(n, v.unblockPhrases);
    const bool allows = mentionsAny(n, v.allowVerbs);
    const bool blocks = mentionsAny(n, v.blockVerbs);
    const bool forbids = mentionsAny(n, v.neverAllowPhrases);
    const bool hasVerb = blocks || allows || unblocks;
    if (hasVerb) {
        // Comes before the modes, so that a word inside an address is not taken for a mode name. A
        // never-allow phrase blocks the page even when an allow verb matches too.
        if (auto page = blockedPage(order))
            return FirewallCommand::blockPage(std::move(*page), forbids || !(unblocks || allows));
    }

    const bool isLong = words(n).size() >= longOrderWords;
    // Six words without a verb may name a level on their own; a seventh word or a verb makes one
    // of modeWords necessary, since the phrase may then be part of something else.
    if (mentionsAny(n, v.modeWords) || (!isLong && !hasVerb)) {
        for (const auto& [level, phrases] : v.securityLevels) {
            if (!mentionsAny(n, phrases)) continue;
            // Leaving a security mode names no mode to go to.
            if (leaving.leaves(phrases)) return std::nullopt;
            return FirewallCommand::securityLevel(level);
        }
    }
    if (auto mode = operatingMode(n, leaving)) return mode;
    if (mentionsAny(n, v.alertPhrases)) {
        if (leaving.leaves(v.alertPhrases)) return std::nullopt;
        return FirewallCommand::mode(Mode::alert);
    }
    if (mentionsAny(n, v.killSwitchPhrases)) return FirewallCommand::killSwitch(!leaving.leaves(v.killSwitchPhrases));
    // An order with both off and on words switches the firewall off; one with neither goes on to
    // the readings below.
    if (!hasVerb && mentionsAny(n, v.firewallWords)) {
        if (mentionsAny(n, v.offWords)) return FirewallCommand::firewall(false);
        if (mentionsAny(n, v.onWords)) return FirewallCommand::firewall(true);
    }
    if (auto toggle = parseToggle(n, hasVerb)) return toggle;

    Action action;
    // A never-allow phrase outranks the allowing words, which in turn outrank a block verb, so
    // unblocking wins where both match.
    if (forbids)
        action = Action::deny;
    else if (unblocks || allows)
        action = Action::allow;
    else if (blocks)
        action = Action::deny;
    else
        return std::nullopt;
    auto [app, target] = appAndTarget(n);
    // A verb with neither app nor target leaves a rule nothing to match, so it gives no command.
    if (!app && !target) return std::nullopt;
    return FirewallCommand::rule(action, std::move(app), std::move(target));
}

std::optional<std::string> blockedPage(std::string_view typed) {
    for (const std::string_view piece : whitespaceSeparated(typed)) {
        const std::string_view address = trimmingAddressWrappers(piece);
        if (address.find('.') == std::string_view::npos || address.find('/') == std::string_view::npos) continue;
        auto key = BlockedPageKey::make(address);
        // A key with an empty rest names no page within the site, so the search moves on to the
        // next piece.
        if (key && !BlockedPageKey::split(*key).rest.empty()) return key;
    }
    return std::nullopt;
}

std::optional<FirewallCommand> parseToggle(std::string_view n, bool hasVerb) {
    const Vocabulary& v = vocabulary();
    if (auto on = switchedOnOrOff(n, v.childSafetyPhrases, {})) return FirewallCommand::childSafety(*on);
    // An allow verb counts as off here but not for child safety above, which passes an empty list.
    if (auto on = switchedOnOrOff(n, v.safariOnlyPhrases, v.allowVerbs)) return FirewallCommand::safariOnly(*on);
    if (!hasVerb) return std::nullopt;

    const auto [app, target] = appAndTarget(n);
    // appAndTarget puts a name without separator or connection word in the target, so the app
    // serves only when no target was found.
    const auto& name = target ? target : app;
    if (!name) return std::nullopt;
    const std::string key = stripFiller(*name, v.fillerWords);
    // An allow verb matched as part of a never-allow phrase must not switch the shield off.
    const bool allowed = mentionsAny(n, v.allowVerbs) && !mentionsAny(n, v.neverAllowPhrases);
    for (const auto& [shield, keywords] : shieldKeywords()) {
        // The whole stripped name must equal a keyword, so a name that merely contains one is left
        // to become an ordinary rule.
        if (keywords.contains(key))
            return FirewallCommand::shield(shield, !mentionsAny(n, v.unblockPhrases) && !allowed);
    }
    return std::nullopt;
}

AppAndTarget appAndTarget(std::string_view n) {
    const Vocabulary& v = vocabulary();
    // The padding lets the first and last words be found between spaces like the others.
    const std::string p = " " + withoutUnscheduledTimes(removingPhrases(v.commandWords, n)).rest + " ";
    if (const auto separator = firstMentioned(p, v.targetSeparators)) {
        // With "to" as separator, " mail to example.com " is cut at " to ": the app is "mail", the
        // target "example.com".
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
        // Such a word can carry stop words inside it without spaces, so they are cut out of the
        // word itself.
        if (isUnspaced(word)) {
            for (const std::string& stopWord : stopWords) {
                if (isUnspaced(stopWord)) text::replaceAll(word, stopWord, "");
            }
        }
        // The binary search needs the vocabulary's stop words in ascending order; an unsorted list
        // would leave some of them in names.
        if (!word.empty() && !std::ranges::binary_search(stopWords, word)) kept.push_back(std::move(word));
    }
    return trimmed(text::joined(kept, " "));
}

std::string stripFiller(std::string_view text, std::span<const std::string> phrases) {
    // The phrases come out before the stop words, since a phrase that contains a stop word could
    // no longer be found afterwards.
    return joinedWords(removingPhrases(vocabulary().stopWords, removingPhrases(phrases, text)));
}

const std::vector<std::pair<Shield, std::set<std::string>>>& shieldKeywords() {
    // Built on the first call and then kept, in the vocabulary's order, which is the order
    // parseToggle searches.
    static const auto keywords = [] {
        std::vector<std::pair<Shield, std::set<std::string>>> rows;
        for (const auto& [shield, phrases] : vocabulary().shields) {
            std::set<std::string> names;
            for (const std::string& phrase : phrases) {
                std::string name = stripFiller(phrase, vocabulary().fillerWords);
                // An empty keyword would equal the key of an order whose name is filler alone, and
                // switch this shield.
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
    // Catalogue order decides: the first name that equals the phrase, or whose words stand in it
    // as an unbroken run, is returned. Whole words are compared, so a name "Ample" is not found in
    // "example".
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
        // The whole name must match but for case; an unknown one gives an empty list.
        if (unicode::lowercased(entry.brand.name) == lowered) return entry.suffixes;
    }
    return {};
}

}  // namespace tolva::CommandInterpreter
