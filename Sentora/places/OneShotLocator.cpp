/*
 * Fetches a single position and hands it to the caller's completion. `request` stores the
 * completion, clears the old error and asks the source, which answers by signal: `located` runs
 * the completion, `failed` sets the error text.
 */
#include "places/OneShotLocator.h"

#include <QGeoPositionInfoSource>

#include "foundation/Localization.h"

namespace sentora {
namespace {

QString describe(QGeoPositionInfoSource::Error error) {
    switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return QString::fromStdString(tolva::localized("Location access was refused."));
        case QGeoPositionInfoSource::ClosedError:
            return QString::fromStdString(tolva::localized("Location services are turned off."));
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return QString::fromStdString(tolva::localized("No location could be found."));
        default: break;
    }
    return QString::fromStdString(tolva::localized("The location service failed."));
}

}  // namespace

void QtPositionSource::requestOne() {
    auto* source = qobject_cast<QGeoPositionInfoSource*>(source_);
    if (!source) {
        // Made and connected on the first request, then reused, so each signal is connected once.
        // As a child of this object it is deleted with it. If none can be made, `source_` stays
        // null and the next request tries again.
        source = QGeoPositionInfoSource::createDefaultSource(this);
        if (!source) {
            Q_EMIT failed(QString::fromStdString(tolva::localized("This computer has no location service.")));
            return;
        }
        source->setPreferredPositioningMethods(QGeoPositionInfoSource::NonSatellitePositioningMethods);
        connect(source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo& info) {
            const auto where = info.coordinate();
            Q_EMIT located({.lat = where.latitude(), .lon = where.longitude()});
        });
        connect(source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) { Q_EMIT failed(describe(error)); });
        source_ = source;
    }
    source->requestUpdate(timeoutMs);
}

OneShotLocator::OneShotLocator(std::unique_ptr<PositionSource> source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {
    // The source must not be null: it is used unchecked here and in `request`.
    connect(source_.get(), &PositionSource::located, this, [this](tolva::Coord where) {
        if (!completion_) return;
        // Taken first: the completion may ask again.
        auto completion = std::move(completion_);
        // A moved-from function may still hold something, so it is emptied explicitly. Doing this
        // after the call would wipe a completion stored by a new request made from inside it.
        completion_ = nullptr;
        completion(where);
    });
    connect(source_.get(), &PositionSource::failed, this, &OneShotLocator::setError);
}

void OneShotLocator::request(Completion completion) {
    // Replaces a completion that is still waiting, which is then never called.
    completion_ = std::move(completion);
    // Cleared before asking, because the source can fail within `requestOne` itself, as it does
    // without a location service; clearing afterwards would erase that message.
    setError({});
    source_->requestOne();
}

void OneShotLocator::setError(QString error) {
    if (error == error_) return;
    error_ = std::move(error);
    Q_EMIT errorChanged();
}

}  // namespace sentora
