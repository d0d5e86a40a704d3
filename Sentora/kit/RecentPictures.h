#pragma once

#include <QImage>
#include <QString>
#include <deque>
#include <optional>
#include <utility>

namespace sentora {

// The pictures drawn last, by what they depend on, up to a number of bytes: drawings alike
// (a page's cards of one size) paint one picture between them instead of one each. The most
// recently used go last out.
class RecentPictures {
public:
    explicit RecentPictures(qsizetype capacityBytes) : capacity_(capacityBytes) {}

    std::optional<QImage> find(const QString& key);
    // A picture larger than the whole capacity is not kept.
    void add(QString key, QImage picture);

private:
    qsizetype capacity_;
    qsizetype bytes_ = 0;
    std::deque<std::pair<QString, QImage>> pictures_;  // most recently used first
};

}  // namespace sentora
