/*
 * Runs one review from its first card to its last. An answer is counted, handed to the callback,
 * and then either moves straight to the next card or starts a timed fly-out that does so when it
 * ends. The lean adds the drag and the fly-out offset, and a nonzero leaving_ also refuses further
 * answers.
 */
#include "suggestions/SwipeReview.h"

#include <algorithm>

#include "foundation/Localization.h"

namespace sentora {

SwipeReview::SwipeReview(std::size_t count, Decide decide, Scheduler& scheduler, bool reduceMotion, QObject* parent)
    : QObject(parent),
      count_(static_cast<int>(count)),
      decide_(std::move(decide)),
      scheduler_(scheduler),
      reduceMotion_(reduceMotion) {}

// The scheduled task captures this, so it must not run after the object is gone.
SwipeReview::~SwipeReview() { flyOut_.cancel(); }

void SwipeReview::setDrag(double width) {
    if (drag_ == width) return;
    drag_ = width;
    Q_EMIT offsetChanged();
}

double SwipeReview::lean() const { return std::clamp((drag_ + leaving_) / answerDistance, -1.0, 1.0); }

// An empty review divides by 1 instead of 0 and reads 0, although it counts as finished.
double SwipeReview::progress() const {
    return static_cast<double>(std::min(index_, count_)) / static_cast<double>(std::max(count_, 1));
}

QString SwipeReview::progressText() const {
    if (finished()) return QString::fromStdString(tolva::localized("Done"));
    return QString::fromStdString(tolva::localizedFormat("%lld of %lld", {index_ + 1, count_}));
}

QString SwipeReview::tallyText() const {
    return QString::fromStdString(tolva::localizedFormat("%lld blocked · %lld allowed · %lld skipped",
                                                         {tally_.blocked, tally_.allowed, tally_.skipped}));
}

bool SwipeReview::answer(std::optional<tolva::Action> given) {
    if (finished() || flyingOut()) return false;
    const auto card = static_cast<std::size_t>(index_);
    int direction = 0;
    if (!given) {
        tally_.skipped += 1;
    } else if (*given == tolva::Action::allow) {
        tally_.allowed += 1;
        direction = 1;
    } else {
        tally_.blocked += 1;
        direction = -1;
    }
    decide_(card, given);
    if (reduceMotion_ || direction == 0) {
        drag_ = 0;
        Q_EMIT offsetChanged();
        advance();
        return true;
    }
    // Let go at 150 for allow, leaving_ becomes 550: the two add up to 700, so the card flies on
    // from where it was.
    leaving_ = flyOutDistance * direction - drag_;
    Q_EMIT offsetChanged();
    flyOut_ = scheduler_.after(flyOutDuration, [this] {
        drag_ = 0;
        // Cleared before advance(), so a listener to indexChanged can already answer the next
        // card.
        leaving_ = 0;
        Q_EMIT offsetChanged();
        advance();
    });
    return true;
}

void SwipeReview::release(double width) {
    if (width > answerDistance) {
        setDrag(width);
        answer(tolva::Action::allow);
    } else if (width < -answerDistance) {
        setDrag(width);
        answer(tolva::Action::deny);
    } else {
        setDrag(0);
    }
}

void SwipeReview::advance() {
    index_ += 1;
    Q_EMIT indexChanged();
}

}  // namespace sentora
