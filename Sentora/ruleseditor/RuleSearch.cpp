#include "ruleseditor/RuleSearch.h"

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
    std::unordered_map<tolva::UUID, Entry> entries;
    entries.reserve(rules.size());
    for (const tolva::Rule& rule : rules) {
        if (auto known = entries_.extract(rule.id); !known.empty() && known.mapped().rule == rule) {
            entries.insert(std::move(known));
            continue;
        }
        std::string haystack;
        for (const std::string& text : {rule.remote.displayText(), rule.app ? rule.app->displayName() : std::string(),
                                        tolva::FriendlyAppName::anyApp(rule.app), rule.group.value_or(std::string()),
                                        tolva::chip(tolva::ruleOrigin(rule))}) {
            haystack += fold(text);
            haystack += '\0';
        }
        entries.insert_or_assign(rule.id, Entry{rule, std::move(haystack)});
    }
    entries_ = std::move(entries);
}

Index::Query Index::prepare(const std::string& search) const {
    if (search.empty()) return {};
    return {fold(search), anyAppWords.find(tolva::unicode::lowercased(search)) != std::string_view::npos};
}

bool Index::passes(const tolva::Rule& rule, const Query& query, const Filters& filters, const Usage& usage,
                   tolva::Date unusedBefore, const std::optional<std::string>& dnsName) const {
    if (!query.folded.empty()) {
        const auto entry = entries_.find(rule.id);
        if (entry == entries_.end()) return false;
        // The query holds no NUL, so a match never runs from one text into the next.
        const bool found = entry->second.haystack.find(query.folded) != std::string::npos ||
                           (!rule.app && query.anyAppMatches) ||
                           (dnsName && fold(*dnsName).find(query.folded) != std::string::npos);
        if (!found) return false;
    }
    if (filters.group && rule.group != filters.group) return false;
    if (filters.unusedOnly) {
        const auto used = usage.find(rule.id);
        const tolva::Date lastUse = used != usage.end() ? used->second.lastUsed : rule.createdAt;
        if (!(lastUse < unusedBefore)) return false;
    }
    return true;
}

bool Index::isVisible(const tolva::Rule& rule, const Filters& filters, const Usage& usage, tolva::Date unusedBefore,
                      const std::optional<std::string>& dnsName) const {
    return passes(rule, prepare(filters.search), filters, usage, unusedBefore, dnsName);
}

std::vector<tolva::RuleRow> Index::visibleRows(std::span<const tolva::Rule> rules, const Filters& filters,
                                               const Usage& usage, const DNSNames& names, tolva::Date now) const {
    const tolva::Date unusedBefore = now.addingSeconds(-unusedAfterSeconds);
    const Query query = prepare(filters.search);
    std::vector<tolva::RuleRow> rows;
    for (const tolva::Rule& rule : rules) {
        auto name = dnsName(rule, names);
        if (!passes(rule, query, filters, usage, unusedBefore, name)) continue;
        const auto used = usage.find(rule.id);
        const bool hasUsage = used != usage.end();
        rows.emplace_back(rule, hasUsage ? used->second.hits : 0,
                          hasUsage ? std::optional(used->second.lastUsed) : std::nullopt, std::move(name));
    }
    return rows;
}

}  // namespace sentora::RuleSearch
