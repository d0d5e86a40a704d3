#pragma once

#include <QImage>
#include <QString>
#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

namespace sentora {

inline qsizetype pictureBytes(const QImage& picture) { return picture.sizeInBytes(); }

// The pictures drawn last, by what they depend on, up to a number of bytes: drawings alike
// (a page's cards of one size) paint one picture between them instead of one each. The most
// recently used go last out. A picture is anything cheap to copy whose size `pictureBytes`
// tells (a QImage, or a shared pointer to what was made of one).
template <class Picture = QImage>
class RecentPictures {
public:
    explicit RecentPictures(qsizetype capacityBytes) : capacity_(capacityBytes) {}

    std::optional<Picture> find(const QString& key) {
        const auto found = std::ranges::find(pictures_, key, &Entry::first);
        if (found == pictures_.end()) return std::nullopt;
        auto entry = std::move(*found);
        pictures_.erase(found);
        pictures_.push_front(std::move(entry));
        return pictures_.front().second;
    }

    // A picture larger than the whole capacity is not kept.
    void add(QString key, Picture picture) {
        const qsizetype size = pictureBytes(picture);
        if (size > capacity_) return;
        bytes_ += size;
        pictures_.emplace_front(std::move(key), std::move(picture));
        while (bytes_ > capacity_) {
            bytes_ -= pictureBytes(pictures_.back().second);
            pictures_.pop_back();
        }
    }

private:
    using Entry = std::pair<QString, Picture>;

    qsizetype capacity_;
    qsizetype bytes_ = 0;
    std::deque<Entry> pictures_;  // most recently used first
};

}  // namespace sentora
