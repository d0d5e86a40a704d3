#include "geo/RememberedAnswers.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace tolva {
namespace {

std::uint64_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }
std::uint32_t tagOf(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

}  // namespace

RememberedAnswers::RememberedAnswers(std::size_t expected)
    : slots_(std::bit_ceil(std::max<std::size_t>(2 * expected, 8))) {
    answers_.reserve(expected);
}

std::size_t RememberedAnswers::probe(std::string_view text, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.place == 0 || (slot.tag == tag && answers_[slot.place - 1].first == text)) return i;
    }
}

const RememberedAnswers::Answer* RememberedAnswers::find(std::string_view text) const {
    const Slot& slot = slots_[probe(text, hashOf(text))];
    return slot.place == 0 ? nullptr : &answers_[slot.place - 1].second;
}

void RememberedAnswers::store(std::string_view text, Answer answer) {
    if (2 * (answers_.size() + 1) > slots_.size()) grow();
    const std::uint64_t hash = hashOf(text);
    Slot& slot = slots_[probe(text, hash)];
    if (slot.place != 0) {
        answers_[slot.place - 1].second = std::move(answer);
        return;
    }
    answers_.emplace_back(std::string(text), std::move(answer));
    slot = Slot{tagOf(hash), static_cast<std::uint32_t>(answers_.size())};
}

void RememberedAnswers::clear() {
    std::ranges::fill(slots_, Slot{});
    answers_.clear();
}

void RememberedAnswers::grow() {
    slots_.assign(slots_.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t place = 0; place < answers_.size(); ++place) {
        const std::uint64_t hash = hashOf(answers_[place].first);
        std::size_t i = hash & mask;
        while (slots_[i].place != 0) i = (i + 1) & mask;
        slots_[i] = Slot{tagOf(hash), static_cast<std::uint32_t>(place + 1)};
    }
}

}  // namespace tolva
