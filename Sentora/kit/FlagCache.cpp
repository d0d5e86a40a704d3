/*
 * Answers from the pictures found, then from the known misses, and calls the loader only for a key
 * in neither.
 */
#include "kit/FlagCache.h"

namespace sentora {

QImage FlagCache::image(const std::string& key) {
    if (const auto found = images_.find(key); found != images_.end()) return found->second;
    if (misses_.contains(key)) return {};
    QImage loaded = load_(key);
    if (loaded.isNull()) {
        misses_.insert(key);
        return {};
    }
    return images_.emplace(key, std::move(loaded)).first->second;
}

}  // namespace sentora
