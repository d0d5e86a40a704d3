#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace tolva::platform {

// The system's contextual text embedding model of one script: a vector for every token of a
// text. Not thread-safe: its user serialises every call.
class ContextualEmbedding {
public:
    // The system's own failure, passed on as it is.
    struct Error {
        std::string message;
    };
    // What fetching the model's assets gave.
    enum class AssetsResult { available, notAvailable };

    virtual ~ContextualEmbedding() = default;

    virtual bool hasAvailableAssets() const = 0;
    // Fetches the model's assets and returns when the system has answered.
    virtual std::expected<AssetsResult, Error> requestAssets() = 0;
    virtual std::expected<void, Error> load() = 0;
    // The length of the model's token vectors; known once loaded.
    virtual std::int64_t dimension() const = 0;
    // Calls `visit` with the vector of every token of `text` read in `language`, in order, until
    // `visit` returns false.
    using TokenVisitor = std::function<bool(std::span<const double>)>;
    virtual std::expected<void, Error> enumerateTokenVectors(std::string_view text, std::string_view language,
                                                             const TokenVisitor& visit) = 0;
};

// The system's contextual embedding model for Latin script, or nothing where the system has none.
// This system has none: the text embeddings fall back to word hashing.
std::unique_ptr<ContextualEmbedding> latinContextualEmbedding();

}  // namespace tolva::platform
