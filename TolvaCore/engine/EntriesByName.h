#pragma once

#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

#include "engine/NameIndex.h"

namespace tolva {

// Entries filed under one name each (a host, a domain, an address's bytes). The entries of one
// name lie side by side in the order they were given, so a look-up is one probe of the name
// table and one slice; nothing is allocated per name.
template <class Entry>
class EntriesByName {
public:
    EntriesByName() = default;
    // Files `entries[i]` under `names[i]` (any text; copied before the entries move, so the
    // names may point into them).
    template <class Name>
    EntriesByName(std::vector<Entry> entries, const std::vector<Name>& names) {
        std::vector<std::uint32_t> numbers;
        numbers.reserve(entries.size());
        names_.reserve(entries.size());
        for (const auto& name : names) numbers.push_back(names_.add(name));
        // A stable counting sort by name number keeps the given order within each name.
        starts_.assign(names_.size() + 1, 0);
        for (const std::uint32_t number : numbers) ++starts_[number + 1];
        std::partial_sum(starts_.begin(), starts_.end(), starts_.begin());
        std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
        std::vector<std::uint32_t> order(entries.size());
        for (std::uint32_t i = 0; i < numbers.size(); ++i) order[next[numbers[i]]++] = i;
        entries_.reserve(entries.size());
        for (const std::uint32_t i : order) entries_.push_back(std::move(entries[i]));
    }

    // The entries filed under `name`, in their given order; none when the name is unknown.
    std::span<const Entry> find(std::string_view name) const { return slice(names_.find(name)); }
    // `nameHash` must be `NameIndex::hash(name)`.
    std::span<const Entry> find(std::string_view name, std::uint64_t nameHash) const {
        return slice(names_.find(name, nameHash));
    }

    void prefetch(std::uint64_t nameHash) const { names_.prefetch(nameHash); }

    // How many distinct names.
    std::size_t size() const { return names_.size(); }
    bool isEmpty() const { return entries_.empty(); }
    // Every entry, grouped by name.
    std::span<const Entry> entries() const { return entries_; }

private:
    std::span<const Entry> slice(std::uint32_t number) const {
        if (number == NameIndex::none) return {};
        return std::span<const Entry>(entries_).subspan(starts_[number], starts_[number + 1] - starts_[number]);
    }

    NameIndex names_;
    std::vector<std::uint32_t> starts_;  // where each name's entries start, then the end
    std::vector<Entry> entries_;
};

}  // namespace tolva
