#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>

#include "settings/AppUpdater.h"

namespace sentora {

// An updater that stands still in one of its states, for the still pictures of the update
// status chip: a check was an hour ago, the running version is 2.0.3, and the release on offer
// is 2.1.0. It asks nobody.
class StillAppUpdater : public AppUpdater {
    Q_OBJECT
    QML_ELEMENT
    // "idle", "checking", "upToDate", "available", "downloading" or "failed".
    Q_PROPERTY(QString sample READ sample WRITE setSample NOTIFY statusChanged)

public:
    explicit StillAppUpdater(QObject* parent = nullptr);

    // The release a still picture offers.
    static tolva::AppRelease sampleRelease();

    QString sample() const { return sample_; }
    void setSample(const QString& sample);

    // AppUpdater
    tolva::UpdateCheck::Mode mode() const override { return tolva::UpdateCheck::Mode::automatic; }
    void setMode(tolva::UpdateCheck::Mode) override {}
    std::optional<tolva::Date> lastCheck() const override { return lastCheck_; }
    bool isChecking() const override { return status_.state == UpdateStatus::State::checking; }
    tolva::AppVersion runningVersion() const override { return tolva::AppVersion{{2, 0, 3}}; }
    void check(std::function<void()> done) override { done(); }
    UpdateStatus status() const override { return status_; }
    void download(const tolva::AppRelease&) override {}

private:
    QString sample_;
    UpdateStatus status_;
    std::optional<tolva::Date> lastCheck_;
};

}  // namespace sentora
