#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

// Why a text could not be embedded: the model's own failure.
struct EmbeddingError {
    std::string message;
    friend bool operator==(const EmbeddingError&, const EmbeddingError&) = default;
};

// Turns short texts into vectors that the assistant memory compares by cosine distance.
class TextEmbedder {
public:
    virtual ~TextEmbedder() = default;

    // The length of every vector the embedder gives.
    virtual std::int64_t dimension() const = 0;
    virtual std::expected<std::vector<float>, EmbeddingError> embed(std::string_view text) const = 0;
};

// Scales `vector` to length 1 in single precision; a zero vector stays as it is.
void normalize(std::span<float> vector);

}  // namespace tolva
