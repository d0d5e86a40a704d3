#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geo/GeoResult.h"

namespace tolva {

// The geo resolver's answers, misses included, by the address text they were given for. Two
// flat arrays: the answers in the order they came, and slots that hold part of each text's hash
// and its answer's place, probed linearly and at most half full. A text that is not remembered is
// told by a line or two of the slots, where a node-based table walks nodes that, among tens of
// thousands of destinations, are in no cache; forgetting everything frees no node per answer.
class RememberedAnswers {
public:
    using Answer = std::optional<GeoResult>;

    explicit RememberedAnswers(std::size_t expected = 0);

    std::size_t size() const { return answers_.size(); }
    // The answer remembered for `text`; nullptr when there is none.
    const Answer* find(std::string_view text) const;
    // Remembers `answer` for `text`, in place of an earlier one.
    void store(std::string_view text, Answer answer);
    void clear();

    // Calls `visit` with each text and its answer, in the order they were first stored.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const auto& [text, answer] : answers_) visit(std::string_view(text), answer);
    }

private:
    struct Slot {
        std::uint32_t tag = 0;    // the hash's upper half
        std::uint32_t place = 0;  // 1 + the answer's index; 0: the slot is free
    };

    // The slot that holds `text`, or the free slot that ends its run.
    std::size_t probe(std::string_view text, std::uint64_t hash) const;
    void grow();

    std::vector<Slot> slots_;  // a power of two in size
    std::vector<std::pair<std::string, Answer>> answers_;
};

}  // namespace tolva
