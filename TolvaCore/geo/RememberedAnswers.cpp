/*
 * Keeps answers by key in an open-addressed hash table. probe() stops at the key's slot or at the
 * free slot where it belongs, and find() and store() act on what it returns. Slots name answers by
 * index plus one, so grow() can rebuild the slots while the answers stay put.
 */
#include "geo/RememberedAnswers.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace tolva {
namespace {

std::uint64_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }
// Record positions are numbers close together: mixed, so that both the slot (low bits) and the
// tag (high bits) take from every bit.
std::uint64_t hashOf(std::uint64_t position) {
    position ^= position >> 33;
    position *= 0xFF51'AFD7'ED55'8CCDu;
    position ^= position >> 33;
    return position;
}
std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

}  // namespace

// Twice the expected count, rounded up: 5 gives 16 slots, 0 gives the minimum of 8. The mask in
// probe() needs a power of two.
template <class Key, class Value>
RememberedAnswers<Key, Value>::RememberedAnswers(std::size_t expected)
    : slots_(std::bit_ceil(std::max<std::size_t>(2 * expected, 8))) {
    answers_.reserve(expected);
}

template <class Key, class Value>
std::size_t RememberedAnswers<Key, Value>::probe(Lookup key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tagOf(hash);
    // Ends because store() keeps at least half the slots free.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.place == 0 || (slot.tag == tag && answers_[slot.place - 1].first == key)) return i;
    }
}

// The pointer leads into answers_, so a store() that reallocates it, or a clear(), leaves it
// dangling.
template <class Key, class Value>
auto RememberedAnswers<Key, Value>::find(Lookup key) const -> const Answer* {
    const Slot& slot = slots_[probe(key, hashOf(key))];
    return slot.place == 0 ? nullptr : &answers_[slot.place - 1].second;
}

template <class Key, class Value>
void RememberedAnswers<Key, Value>::store(Lookup key, Answer answer) {
    // Comes before the probe, since grow() would invalidate the slot reference. With 8 slots, the
    // fifth answer (10 > 8) doubles them.
    if (2 * (answers_.size() + 1) > slots_.size()) grow();
    const std::uint64_t hash = hashOf(key);
    Slot& slot = slots_[probe(key, hash)];
    if (slot.place != 0) {
        answers_[slot.place - 1].second = std::move(answer);
        return;
    }
    answers_.emplace_back(Key(key), std::move(answer));
    // The size after appending is already the new index plus one.
    slot = Slot{tagOf(hash), static_cast<std::uint32_t>(answers_.size())};
}

template <class Key, class Value>
void RememberedAnswers<Key, Value>::clear() {
    std::ranges::fill(slots_, Slot{});
    answers_.clear();
}

template <class Key, class Value>
void RememberedAnswers<Key, Value>::grow() {
    slots_.assign(slots_.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t place = 0; place < answers_.size(); ++place) {
        const std::uint64_t hash = hashOf(Lookup(answers_[place].first));
        // Stored keys are distinct, so a free slot is all this has to find.
        std::size_t i = hash & mask;
        while (slots_[i].place != 0) i = (i + 1) & mask;
        slots_[i] = Slot{tagOf(hash), static_cast<std::uint32_t>(place + 1)};
    }
}

template class RememberedAnswers<std::string>;
template class RememberedAnswers<std::uint64_t>;
template class RememberedAnswers<std::string, RecordPositions>;

}  // namespace tolva
