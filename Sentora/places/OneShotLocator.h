#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "geo/Coord.h"

namespace sentora {

// Where the computer is, asked once: one position or why there is none.
class PositionSource : public QObject {
    Q_OBJECT

public:
    virtual void requestOne() = 0;

Q_SIGNALS:
    void located(tolva::Coord where);
    // The failure in the user's words.
    void failed(QString description);
};

// The desktop's location service through Qt Positioning (GeoClue on this system), made on the
// first request, at the coarse accuracy a home place needs.
class QtPositionSource final : public PositionSource {
    Q_OBJECT

public:
    static constexpr int timeoutMs = 30'000;
    // PositionSource
    void requestOne() override;

private:
    QObject* source_ = nullptr;
};

// Asks for one location and hands it to a completion. A failure is kept as `error` until the
// next request, and leaves the completion waiting: a location that still comes for the same
// request is delivered, once. Later locations find no completion and are dropped.
class OneShotLocator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    using Completion = std::function<void(tolva::Coord)>;

    explicit OneShotLocator(std::unique_ptr<PositionSource> source, QObject* parent = nullptr);

    const QString& error() const { return error_; }
    bool isWaiting() const { return static_cast<bool>(completion_); }
    void request(Completion completion);

Q_SIGNALS:
    void errorChanged();

private:
    void setError(QString error);

    std::unique_ptr<PositionSource> source_;
    Completion completion_;
    QString error_;
};

}  // namespace sentora
