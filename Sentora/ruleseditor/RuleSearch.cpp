/*
 * Filters rules by search text, group and disuse. Index::update keeps one entry of folded text for
 * each rule; visible turns the search into a Query once, runs passes on each entry and returns the
 * positions that got through. Entries and rules are paired by position, so update has to run with
 * the same rules in the same order before visible.
 */
#include "ruleseditor/RuleSearch.h"

#include <cassert>

#include "foundation/Unicode.h"
#include "locale/LocaleCase.h"
#include "naming/FriendlyAppName.h"
#include "wording/RuleOrigin.h"

namespace sentora::RuleSearch {

namespace {

constexpr std::string_view dnsNotePrefix = "DNS: ";
// What a rule without an app answers to, whatever the language: typed in any case.
constexpr std::string_view anyAppWords = "any app";

}  // namespace

std::optional<std::string> dnsName(const tolva::Rule& rule, const DNSNames& names) {
    if (rule.remote.kind() != tolva::RemoteMatcher::Kind::ip) return std::nullopt;
    if (const auto found = names.find(rule.remote.text()); found != names.end()) return found->second;
    if (rule.note && rule.note->starts_with(dnsNotePrefix)) return rule.note->substr(dnsNotePrefix.size());
    return std::nullopt;
}

Index::Index(tolva::Locale locale) : locale_(std::move(locale)) {}

std::string Index::fold(std::string_view text) const {
    return tolva::LocaleCase::folding(text, {.caseInsensitive = true}, locale_);
}

void Index::update(std::span<const tolva::Rule> rules) {
    std::unordered_map<tolva::UUID, std::size_t> known;
    known.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) known.emplace(entries_[i].rule.id, i);
    std::vector<Entry> entries;
    entries.reserve(rules.size());
    for (const tolva::Rule& rule : rules) {
        // The whole rule is compared, not just its id, so an edited rule is folded again.
        if (const auto found = known.find(rule.id); found != known.end() && entries_[found->second].rule == rule) {
            entries.push_back(std::move(entries_[found->second]));
            // The entry has been moved from, so a second rule with the same id must not find it
            // and is folded afresh.
            known.erase(found);
            continue;
        }
        std::string haystack;
        for (const std::string& text : {rule.remote.displayText(), rule.app ? rule.app->displayName() : std::string(),
                                        tolva::FriendlyAppName::anyApp(rule.app), rule.group.value_or(std::string()),
                                        tolva::chip(tolva::ruleOrigin(rule))}) {
            haystack += fold(text);
            haystack += '\0';
        }
        entries.push_back({rule, std::move(haystack)});
    }
    entries_ = std::move(entries);
}

Index::Query Index::prepare(const std::string& search) const {
    if (search.empty()) return {};
    // No locale goes into this lower-casing, so the English words match alike in every language:
    // "y a" is found in "any app", "apps" is not.
    return {fold(search), anyAppWords.find(tolva::unicode::lowercased(search)) != std::string_view::npos};
}

bool Index::passes(const Entry& entry, const Query& query, const Filters& filters, const Usage& usage,
                   tolva::Date unusedBefore, const DNSNames& names) const {
    const tolva::Rule& rule = entry.rule;
    if (!query.folded.empty()) {
        // The query holds no NUL, so a match never runs from one text into the next.
        bool found = entry.haystack.find(query.folded) != std::string::npos || (!rule.app && query.anyAppMatches);
        if (!found) {
            // Looked up only after the kept texts missed, which spares this folding for rules
            // already found.
            const auto name = dnsName(rule, names);
            found = name && fold(*name).find(query.folded) != std::string::npos;
        }
        if (!found) return false;
    }
    // With a group set, a rule without one fails too, as an empty optional differs from a filled
    // one.
    if (filters.group && rule.group != filters.group) return false;
    if (filters.unusedOnly) {
        const auto used = usage.find(rule.id);
        const tolva::Date lastUse = used != usage.end() ? used->second.lastUsed : rule.createdAt;
        // At exactly 2,592,000 seconds (30 times 86,400) the dates are equal and the rule still
        // counts as used.
        if (!(lastUse < unusedBefore)) return false;
    }
    return true;
}

std::vector<std::size_t> Index::visible(std::span<const tolva::Rule> rules, const Filters& filters, const Usage& usage,
                                        const DNSNames& names, tolva::Date now) const {
    const tolva::Date unusedBefore = now.addingSeconds(-unusedAfterSeconds);
    const Query query = prepare(filters.search);
    std::vector<std::size_t> positions;
    assert(rules.size() == entries_.size());
    // The second bound keeps the loop inside entries_ when the assert is compiled out.
    for (std::size_t i = 0; i < rules.size() && i < entries_.size(); ++i) {
        if (passes(entries_[i], query, filters, usage, unusedBefore, names)) positions.push_back(i);
    }
    return positions;
}

}  // namespace sentora::RuleSearch
