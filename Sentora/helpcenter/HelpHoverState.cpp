#include "helpcenter/HelpHoverState.h"

#include "help/HelpCatalog.h"
#include "helpcenter/HelpTopicView.h"

namespace sentora {

HelpHoverState::~HelpHoverState() { pending_.cancel(); }

void HelpHoverState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
}

void HelpHoverState::setTopicID(const QString& id) {
    if (topicID_ == id) return;
    topicID_ = id;
    if (!hasTopic()) setShown(false);
    Q_EMIT topicChanged();
}

bool HelpHoverState::hasTopic() const { return tolva::HelpCatalog::topic(topicID_.toStdString()) != nullptr; }

QVariantMap HelpHoverState::topic() const {
    const auto* topic = tolva::HelpCatalog::topic(topicID_.toStdString());
    return topic ? HelpTopicView::map(*topic, tolva::HelpTopic::defaultDocumentationSite) : QVariantMap();
}

void HelpHoverState::enterControl() {
    overControl_ = true;
    check(showDelay, true);
}

void HelpHoverState::leaveControl() {
    overControl_ = false;
    check(hideDelay, false);
}

void HelpHoverState::leaveCard() {
    overCard_ = false;
    check(hideDelay, false);
}

// The latest check replaces the one pending.
void HelpHoverState::check(double delay, bool showing) {
    pending_.cancel();
    if (!scheduler_) return;
    QPointer<HelpHoverState> self(this);
    pending_ = scheduler_->after(delay, [self, showing] {
        if (!self) return;
        if (showing && self->overControl_ && self->hasTopic()) self->setShown(true);
        if (!showing && !self->overControl_ && !self->overCard_) self->setShown(false);
    });
}

void HelpHoverState::setShown(bool shown) {
    if (shown_ == shown) return;
    shown_ = shown;
    Q_EMIT shownChanged();
}

}  // namespace sentora
