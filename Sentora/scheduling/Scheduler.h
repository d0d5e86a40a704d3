#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/Date.h"

namespace sentora {

// Whether a task handed to a Scheduler is still due to run; cancel() keeps it from running.
// Copies share the task. A default handle names no task.
class ScheduledTask {
public:
    ScheduledTask() = default;

    void cancel();
    bool isPending() const;

private:
    friend class ScheduledTasks;
    explicit ScheduledTask(std::shared_ptr<bool> pending) : pending_(std::move(pending)) {}

    std::shared_ptr<bool> pending_;
};

// Every timer and delay of the application goes through one Scheduler, on the GUI thread. Its
// clock is the continuous one, which counts the time the machine sleeps, so a delay of an hour
// is an hour of the wall clock even across a suspend. Tests use a manual clock that moves only
// when they move it. Views are given it as a property, like any other service.
class Scheduler : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its one scheduler: model.scheduler")

public:
    using Task = std::function<void()>;

    // Seconds on the continuous clock.
    virtual double uptime() const = 0;
    // The wall-clock time now.
    virtual tolva::Date now() const = 0;
    // Runs `task` on the GUI thread once `delay` seconds (at least 0) have passed.
    virtual ScheduledTask after(double delay, Task task) = 0;
};

}  // namespace sentora
