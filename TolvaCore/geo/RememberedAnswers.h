#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "geo/GeoResult.h"

namespace tolva {

// The geo resolver's answers, misses included, by what they were found for: an address text, or
// the position of a database record that many addresses share. Two flat arrays: the answers in
// the order they came, and slots that hold part of each key's hash and its answer's place, probed
// linearly and at most half full. A key that is not remembered is told by a line or two of the
// slots, where a node-based table walks nodes that, among tens of thousands of destinations, are
// in no cache; forgetting everything frees no node per answer.
template <class Key, class Value = std::optional<GeoResult>>
class RememberedAnswers {
public:
    using Answer = Value;
    // Texts are found by a view of them.
    using Lookup = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;

    explicit RememberedAnswers(std::size_t expected = 0);

    std::size_t size() const { return answers_.size(); }
    // The answer remembered for `key`; nullptr when there is none.
    const Answer* find(Lookup key) const;
    // Remembers `answer` for `key`, in place of an earlier one.
    void store(Lookup key, Answer answer);
    void clear();

    // Calls `visit` with each key and its answer, in the order they were first stored.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const auto& [key, answer] : answers_) visit(Lookup(key), answer);
    }

private:
    struct Slot {
        std::uint32_t tag = 0;    // the hash's upper half
        std::uint32_t place = 0;  // 1 + the answer's index; 0: the slot is free
    };

    // The slot that holds `key`, or the free slot that ends its run.
    std::size_t probe(Lookup key, std::uint64_t hash) const;
    void grow();

    std::vector<Slot> slots_;  // a power of two in size
    std::vector<std::pair<Key, Answer>> answers_;
};

// Where an address text led in the city and owner databases: the positions of its records, whose
// answers the databases remember. Many addresses share a record, so this is all that an address
// needs to keep.
struct RecordPositions {
    static constexpr std::uint64_t none = ~std::uint64_t{0};
    std::uint64_t city = none;
    std::uint64_t owner = none;
};

extern template class RememberedAnswers<std::string>;
extern template class RememberedAnswers<std::uint64_t>;
extern template class RememberedAnswers<std::string, RecordPositions>;

}  // namespace tolva
