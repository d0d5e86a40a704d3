#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>

#include "net/NetworkTypes.h"
#include "scheduling/Scheduler.h"

namespace sentora {

// The quick review's course through its cards: which card is on top, how far it is dragged and
// leans, the answers counted, and the short fly-out of an allowed or blocked card during which
// no answer is taken. Every answer reaches `decide` at once, before the card moves; a card left
// unanswered gets no call. The view draws from it and forwards drags, keys and buttons.
class SwipeReview : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Suggestions page starts a review with its cards.")
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(bool finished READ finished NOTIFY indexChanged)
    Q_PROPERTY(double drag READ drag WRITE setDrag NOTIFY offsetChanged)
    Q_PROPERTY(double leaving READ leaving NOTIFY offsetChanged)
    Q_PROPERTY(double lean READ lean NOTIFY offsetChanged)
    Q_PROPERTY(double progress READ progress NOTIFY indexChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY indexChanged)
    Q_PROPERTY(QString tallyText READ tallyText NOTIFY indexChanged)

public:
    // Which card was answered, by its position, and how: allow, deny, or none for a skip.
    using Decide = std::function<void(std::size_t card, std::optional<tolva::Action> answer)>;

    // A drag released beyond this many points answers; at exactly this it springs back.
    static constexpr double answerDistance = 110;
    static constexpr double flyOutDistance = 700;
    static constexpr double flyOutDuration = 0.23;  // seconds

    struct Tally {
        int blocked = 0;
        int allowed = 0;
        int skipped = 0;
        friend bool operator==(const Tally&, const Tally&) = default;
    };

    SwipeReview(std::size_t count, Decide decide, Scheduler& scheduler, bool reduceMotion, QObject* parent = nullptr);
    ~SwipeReview() override;

    int index() const { return index_; }
    int count() const { return count_; }
    bool finished() const { return index_ >= count_; }
    bool flyingOut() const { return leaving_ != 0; }
    double drag() const { return drag_; }
    // The card follows the pointer while it is dragged.
    void setDrag(double width);
    double leaving() const { return leaving_; }
    // Towards allow (up to 1) or block (down to -1).
    double lean() const;
    double progress() const;
    QString progressText() const;
    QString tallyText() const;
    const Tally& tally() const { return tally_; }

    // Whether the answer was taken: none after the last card or during a fly-out.
    bool answer(std::optional<tolva::Action> answer);
    Q_INVOKABLE bool allow() { return answer(tolva::Action::allow); }
    Q_INVOKABLE bool block() { return answer(tolva::Action::deny); }
    Q_INVOKABLE bool skip() { return answer(std::nullopt); }
    // The drag let go at `width` points: beyond the answer distance it answers, else springs back.
    Q_INVOKABLE void release(double width);

Q_SIGNALS:
    void indexChanged();
    void offsetChanged();

private:
    void advance();

    int count_;
    Decide decide_;
    Scheduler& scheduler_;
    bool reduceMotion_;
    int index_ = 0;
    double drag_ = 0;
    double leaving_ = 0;
    Tally tally_;
    ScheduledTask flyOut_;
};

}  // namespace sentora
