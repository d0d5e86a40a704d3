#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "foundation/Date.h"

namespace tolva {
class MMDBGeoResolver;
}

namespace sentora {

// Downloads newer location databases and installs them in the resolver it was made for. GUI
// thread only.
class GeoUpdater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the geo updater: model.geoUpdater")

public:
    // How the last check went, or that one runs. `detail` is the month ("yyyy-MM") of the first
    // database an update installed, or the sentence that tells the user why a check failed.
    struct Status {
        enum class State { idle, checking, updated, upToDate, failed, notConfigured };

        State state = State::idle;
        std::string detail;

        static Status checking() { return {State::checking, {}}; }
        static Status updated(std::string month) { return {State::updated, std::move(month)}; }
        static Status upToDate() { return {State::upToDate, {}}; }
        static Status failed(std::string sentence) { return {State::failed, std::move(sentence)}; }
        static Status notConfigured() { return {State::notConfigured, {}}; }

        friend bool operator==(const Status&, const Status&) = default;
    };

    explicit GeoUpdater(const tolva::MMDBGeoResolver* resolver = nullptr, QObject* parent = nullptr)
        : QObject(parent), resolver_(resolver) {}
    ~GeoUpdater() override = default;

    virtual std::optional<tolva::Date> lastCheck() const = 0;
    // Idle until the first check; never idle again after it.
    virtual Status status() const = 0;
    // Fetches, verifies and installs changed databases; records the check time. Returns at once
    // while a check runs.
    virtual void check(std::function<void()> done) = 0;

    // What the resolver it updates has loaded: false and nothing without one.
    bool hasCityDatabase() const;
    std::optional<double> cityBuildEpoch() const;

    // Called after new databases were installed in the resolver.
    std::function<void()> onSwap;

Q_SIGNALS:
    void statusChanged();

private:
    const tolva::MMDBGeoResolver* resolver_;
};

}  // namespace sentora
