#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace sentora {

// The country flags already read: each flag file is read at most once, and a code without a
// usable file is remembered as a miss and never looked for again.
class FlagCache {
public:
    // Reads the flag of a normalised code; a null image when there is none.
    using Loader = std::function<QImage(const std::string& key)>;

    explicit FlagCache(Loader load) : load_(std::move(load)) {}

    QImage image(const std::string& key);

private:
    Loader load_;
    std::unordered_map<std::string, QImage> images_;
    std::unordered_set<std::string> misses_;
};

}  // namespace sentora
