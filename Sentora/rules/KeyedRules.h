#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "foundation/UUID.h"
#include "rules/Rule.h"

namespace sentora {

// A rule list with each rule's duplicate key beside it and, for a list read from the database,
// each rule's stored text. Every change reads all rules back; with the texts of the last read at
// hand, only the rows whose text changed are decoded, keyed and copied again.
class KeyedRules {
public:
    const std::vector<tolva::Rule>& rules() const { return rules_; }
    // The duplicate key of each rule, in the rules' order.
    const std::vector<std::string>& keys() const { return keys_; }

    // Replaces the list with rules that were not read from the database; false when equal.
    bool assign(std::vector<tolva::Rule> rules);

    // A new reading of the stored rules, text by text in their order. The list changes only
    // when the reading is finished.
    class Reading {
    public:
        explicit Reading(KeyedRules& list);
        // A stored rule's JSON; a text that does not decode is left out.
        void add(std::string_view text);
        // Replaces the list with the rules read; false, leaving it untouched, when they are the
        // rules it held.
        bool finish();

    private:
        struct Fresh {
            tolva::Rule rule;
            std::string key;
            std::string text;
        };
        KeyedRules& list_;
        std::unordered_map<std::string_view, std::size_t> previous_;  // a text read last → its place
        std::vector<std::variant<std::size_t, Fresh>> read_;          // a place in the list, or new
    };
    // The texts of `texts` read as one reading.
    bool read(const std::vector<std::string>& texts);

    // The identifier of the first rule, other than the one with `id`, whose key is `key`.
    std::optional<tolva::UUID> otherWithKey(const std::string& key, const tolva::UUID& id) const;

private:
    std::vector<tolva::Rule> rules_;
    std::vector<std::string> keys_;
    std::vector<std::string> texts_;  // empty unless the list was read
};

}  // namespace sentora
