#include "rules/KeyedRules.h"

#include "json/JSON.h"
#include "rulelist/RuleDedupe.h"

namespace sentora {

bool KeyedRules::assign(std::vector<tolva::Rule> rules) {
    if (rules == rules_) return false;
    rules_ = std::move(rules);
    texts_.clear();
    keys_.clear();
    keys_.reserve(rules_.size());
    for (const auto& rule : rules_) keys_.push_back(tolva::RuleDedupe::key(rule));
    return true;
}

KeyedRules::Reading::Reading(KeyedRules& list) : list_(list) {
    // A rule's id is in its text, so each text names at most one of the rules read last.
    previous_.reserve(list.texts_.size());
    for (std::size_t place = 0; place < list.texts_.size(); ++place) previous_.emplace(list.texts_[place], place);
    read_.reserve(list.rules_.size());
}

void KeyedRules::Reading::add(std::string_view text) {
    if (const auto found = previous_.find(text); found != previous_.end()) {
        read_.emplace_back(found->second);
        previous_.erase(found);  // a rule is taken over once, even from a table that repeats a row
    } else if (auto decoded = tolva::JSON::decode<tolva::Rule>(tolva::JSON::bytesOf(text))) {
        auto key = tolva::RuleDedupe::key(*decoded);
        read_.emplace_back(Fresh{std::move(*decoded), std::move(key), std::string(text)});
    }
    // A text that does not decode stays in the table, but is not a rule in force.
}

bool KeyedRules::Reading::finish() {
    auto& old = list_.rules_;
    bool changed = read_.size() != old.size();
    for (std::size_t place = 0; place < read_.size() && !changed; ++place) {
        if (const auto* kept = std::get_if<std::size_t>(&read_[place])) {
            changed = *kept != place;
        } else {
            changed = std::get<Fresh>(read_[place]).rule != old[place];
        }
    }
    if (!changed) {
        // The list stays as it is, so that what was taken from it stays valid.
        previous_.clear();
        read_.clear();
        return false;
    }
    std::vector<tolva::Rule> rules;
    std::vector<std::string> keys;
    std::vector<std::string> texts;
    rules.reserve(read_.size());
    keys.reserve(read_.size());
    texts.reserve(read_.size());
    for (auto& entry : read_) {
        if (const auto* kept = std::get_if<std::size_t>(&entry)) {
            rules.push_back(std::move(old[*kept]));
            keys.push_back(std::move(list_.keys_[*kept]));
            texts.push_back(std::move(list_.texts_[*kept]));
        } else {
            auto& fresh = std::get<Fresh>(entry);
            rules.push_back(std::move(fresh.rule));
            keys.push_back(std::move(fresh.key));
            texts.push_back(std::move(fresh.text));
        }
    }
    previous_.clear();  // its views were of the texts just moved
    read_.clear();
    list_.rules_ = std::move(rules);
    list_.keys_ = std::move(keys);
    list_.texts_ = std::move(texts);
    return changed;
}

bool KeyedRules::read(const std::vector<std::string>& texts) {
    Reading reading(*this);
    for (const auto& text : texts) reading.add(text);
    return reading.finish();
}

std::optional<tolva::UUID> KeyedRules::otherWithKey(const std::string& key, const tolva::UUID& id) const {
    for (std::size_t index = 0; index < rules_.size(); ++index) {
        if (keys_[index] == key && rules_[index].id != id) return rules_[index].id;
    }
    return std::nullopt;
}

}  // namespace sentora
