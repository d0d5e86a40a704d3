/*
 * Lowercases a text, then adds 1 or -1 to one bucket for each word and each neighbouring pair, and
 * scales the sums to length 1.
 */
#include "embedding/HashingEmbedder.h"

#include <string>

#include "foundation/Hashing.h"
#include "foundation/Unicode.h"

namespace tolva {

std::expected<std::vector<float>, EmbeddingError> HashingEmbedder::embed(std::string_view text) const {
    if (dimension_ < 1) return std::vector<float>();
    std::vector<float> vector(static_cast<std::size_t>(dimension_), 0.0F);
    const auto add = [&](std::string_view token) {
        // The top bit picks the sign and the unsigned remainder the bucket, so the index stays
        // below the dimension.
        const std::uint64_t hash = fnv1a64(token);
        const bool negative = (hash >> 63) != 0;
        vector[hash % static_cast<std::uint64_t>(dimension_)] += negative ? -1.0F : 1.0F;
    };

    const std::string lower = unicode::lowercased(text);
    const auto words = unicode::splitWords(lower);
    for (const auto word : words) add(word);
    std::string pair;
    for (std::size_t i = 1; i < words.size(); ++i) {
        pair.assign(words[i - 1]).append(" ").append(words[i]);
        add(pair);
    }
    normalize(vector);
    return vector;
}

}  // namespace tolva
