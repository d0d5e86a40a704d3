/*
 * Finds pictures by key and keeps their total size within a capacity: a hit moves to the front of
 * the list, and adding drops entries from the back.
 */
#include "kit/RecentPictures.h"

#include <algorithm>

namespace sentora {

std::optional<QImage> RecentPictures::find(const QString& key) {
    const auto found = std::ranges::find(pictures_, key, &std::pair<QString, QImage>::first);
    if (found == pictures_.end()) return std::nullopt;
    auto entry = std::move(*found);
    pictures_.erase(found);
    pictures_.push_front(std::move(entry));
    return pictures_.front().second;
}

void RecentPictures::add(QString key, QImage picture) {
    const qsizetype size = picture.sizeInBytes();
    if (size > capacity_) return;
    bytes_ += size;
    pictures_.emplace_front(std::move(key), std::move(picture));
    // Ends at the new picture at the latest, since it fits alone.
    while (bytes_ > capacity_) {
        bytes_ -= pictures_.back().second.sizeInBytes();
        pictures_.pop_back();
    }
}

}  // namespace sentora
