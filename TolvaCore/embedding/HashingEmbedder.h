#pragma once

#include <cstdint>

#include "embedding/TextEmbedder.h"

namespace tolva {

// A deterministic embedder that needs nothing from the system: every word and every pair of
// neighbouring words is hashed into one of `dimension` buckets with a sign.
struct HashingEmbedder final : TextEmbedder {
    // The memory's fallback dimension.
    static constexpr std::int64_t memoryDimension = 256;

    explicit HashingEmbedder(std::int64_t dimension) : dimension_(dimension) {}

    // TextEmbedder. Never fails; a dimension below 1 gives the empty vector.
    std::int64_t dimension() const override { return dimension_; }
    std::expected<std::vector<float>, EmbeddingError> embed(std::string_view text) const override;

private:
    std::int64_t dimension_;
};

}  // namespace tolva
