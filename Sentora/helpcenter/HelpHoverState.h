#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "scheduling/Scheduler.h"

namespace sentora {

// Hover help on one control: resting the pointer on the control for 0.8 s opens its topic's
// card beside it; the card stays while the pointer is on the control or the card and closes
// 0.25 s after the pointer has left both. Crossing the control quicker opens nothing. Without a
// topic nothing ever opens.
class HelpHoverState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    // A topic id of the catalogue; "" or an unknown id for none.
    Q_PROPERTY(QString topicID READ topicID WRITE setTopicID NOTIFY topicChanged)
    // The topic as the card reads it (maps of HelpTopicView); empty for none.
    Q_PROPERTY(QVariantMap topic READ topic NOTIFY topicChanged)
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    static constexpr double showDelay = 0.8;
    static constexpr double hideDelay = 0.25;

    explicit HelpHoverState(QObject* parent = nullptr) : QObject(parent) {}
    ~HelpHoverState() override;

    Scheduler* scheduler() const { return scheduler_; }
    void setScheduler(Scheduler* scheduler);
    QString topicID() const { return topicID_; }
    void setTopicID(const QString& id);
    QVariantMap topic() const;
    bool shown() const { return shown_; }

    Q_INVOKABLE void enterControl();
    Q_INVOKABLE void leaveControl();
    Q_INVOKABLE void enterCard() { overCard_ = true; }
    Q_INVOKABLE void leaveCard();
    // The card was closed from outside (a click elsewhere).
    Q_INVOKABLE void dismissed() { setShown(false); }

Q_SIGNALS:
    void servicesChanged();
    void topicChanged();
    void shownChanged();

private:
    bool hasTopic() const;
    void check(double delay, bool showing);
    void setShown(bool shown);

    Scheduler* scheduler_ = nullptr;
    QString topicID_;
    bool overControl_ = false;
    bool overCard_ = false;
    bool shown_ = false;
    ScheduledTask pending_;
};

}  // namespace sentora
