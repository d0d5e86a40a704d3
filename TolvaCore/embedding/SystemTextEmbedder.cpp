/*
 * Averages the token vectors of a platform language model into one vector of length 1, with a
 * word-hashing embedder as the fallback. Loading makes sure the model's files are present before
 * it loads the model, and only a loaded model is wrapped in an embedder. Callers of the fallback
 * path always get an embedder, whichever step failed.
 */
#include "embedding/SystemTextEmbedder.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "ContextualEmbedding.h"
#include "Log.h"
#include "embedding/HashingEmbedder.h"

namespace tolva {

// The dimension is read through the member because the parameter has already been moved from; this
// relies on `model_` being declared before `dimension_`.
SystemTextEmbedder::SystemTextEmbedder(std::unique_ptr<platform::ContextualEmbedding> model)
    : model_(std::move(model)), dimension_(model_->dimension()) {}

// Defined here because deleting the model needs its complete type, which the header only
// forward-declares.
SystemTextEmbedder::~SystemTextEmbedder() = default;

std::expected<std::shared_ptr<SystemTextEmbedder>, SystemTextEmbedder::LoadError> SystemTextEmbedder::load(
    std::unique_ptr<platform::ContextualEmbedding> model, bool allowAssetDownload) {
    using Kind = LoadError::Kind;
    if (!model) return std::unexpected(LoadError{Kind::unavailable, {}});
    if (!model->hasAvailableAssets()) {
        if (!allowAssetDownload) return std::unexpected(LoadError{Kind::assetsMissing, {}});
        const auto fetched = model->requestAssets();
        if (!fetched) return std::unexpected(LoadError{Kind::system, fetched.error().message});
        if (*fetched != platform::ContextualEmbedding::AssetsResult::available)
            return std::unexpected(LoadError{Kind::assetsMissing, {}});
    }
    if (const auto loaded = model->load(); !loaded)
        return std::unexpected(LoadError{Kind::system, loaded.error().message});
    // The constructor is private, so `std::make_shared` could not call it.
    return std::shared_ptr<SystemTextEmbedder>(new SystemTextEmbedder(std::move(model)));
}

std::expected<std::vector<float>, EmbeddingError> SystemTextEmbedder::embed(std::string_view text) const {
    const std::lock_guard hold(lock_);
    // A negative dimension becomes 0 here; cast directly it would ask for an enormous vector.
    const auto width = static_cast<std::size_t>(std::max<std::int64_t>(dimension_, 0));
    std::vector<double> sum(width, 0.0);
    std::size_t tokens = 0;
    const auto added = model_->enumerateTokenVectors(text, "en", [&](std::span<const double> token) {
        // A token vector longer than the dimension is cut, and a shorter one leaves the remaining
        // sums as they are.
        const std::size_t n = std::min(token.size(), width);
        for (std::size_t i = 0; i < n; ++i) sum[i] += token[i];
        ++tokens;
        return true;
    });
    if (!added) return std::unexpected(EmbeddingError{added.error().message});

    // With no tokens the divisor is 1, so the zeros stay zeros instead of turning into NaN.
    const double divisor = tokens > 1 ? static_cast<double>(tokens) : 1.0;
    std::vector<float> mean(width);
    std::ranges::transform(sum, mean.begin(), [&](double total) { return static_cast<float>(total / divisor); });
    normalize(mean);
    return mean;
}

std::shared_ptr<const TextEmbedder> loadMemoryEmbedder(std::unique_ptr<platform::ContextualEmbedding> model,
                                                       bool allowAssetDownload) {
    auto loaded = SystemTextEmbedder::load(std::move(model), allowAssetDownload);
    if (loaded) return std::move(*loaded);
    // A system without the model falls back silently; missing files carry an empty message, so the
    // log supplies its own words.
    if (loaded.error().kind != SystemTextEmbedder::LoadError::Kind::unavailable) {
        platform::logger("embedding")
            ->warn("system text embedding not loaded ({}), hashing words instead",
                   loaded.error().message.empty() ? "its files are missing" : loaded.error().message);
    }
    return std::make_shared<HashingEmbedder>(HashingEmbedder::memoryDimension);
}

std::shared_ptr<const TextEmbedder> loadMemoryEmbedder(bool allowAssetDownload) {
    return loadMemoryEmbedder(platform::latinContextualEmbedding(), allowAssetDownload);
}

}  // namespace tolva
