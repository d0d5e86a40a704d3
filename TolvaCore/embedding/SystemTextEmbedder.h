#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include "embedding/TextEmbedder.h"

namespace tolva::platform {
class ContextualEmbedding;
}

namespace tolva {

// Sentence vectors from the system's contextual language model for Latin script: the mean of its
// token vectors, scaled to length 1. Safe to share between threads: calls into the model take
// turns.
class SystemTextEmbedder final : public TextEmbedder {
public:
    // Why no embedder could be loaded.
    struct LoadError {
        enum class Kind {
            unavailable,    // the system has no such model
            assetsMissing,  // its files are not on the machine and were not fetched
            system,         // the system's own failure, in `message`
        };
        Kind kind = Kind::unavailable;
        std::string message;
        friend bool operator==(const LoadError&, const LoadError&) = default;
    };

    // Loads `model` (the system's, or nothing when it has none), fetching its files first only
    // when `allowAssetDownload`.
    static std::expected<std::shared_ptr<SystemTextEmbedder>, LoadError> load(
        std::unique_ptr<platform::ContextualEmbedding> model, bool allowAssetDownload);

    ~SystemTextEmbedder() override;

    // TextEmbedder. Fails with the model's own error; a text without tokens gives zeros.
    std::int64_t dimension() const override { return dimension_; }
    std::expected<std::vector<float>, EmbeddingError> embed(std::string_view text) const override;

private:
    explicit SystemTextEmbedder(std::unique_ptr<platform::ContextualEmbedding> model);

    std::unique_ptr<platform::ContextualEmbedding> model_;
    mutable std::mutex lock_;  // held for every use of the model
    std::int64_t dimension_;
};

// The embedder of the assistant memory: the system's model when it loads, else hashing words
// into `HashingEmbedder::memoryDimension` buckets. Asks the system for its model.
std::shared_ptr<const TextEmbedder> loadMemoryEmbedder(bool allowAssetDownload);
// The same over a given model (or none).
std::shared_ptr<const TextEmbedder> loadMemoryEmbedder(std::unique_ptr<platform::ContextualEmbedding> model,
                                                       bool allowAssetDownload);

}  // namespace tolva
