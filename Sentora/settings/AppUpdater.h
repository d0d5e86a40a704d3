#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "updates/AppRelease.h"
#include "updates/UpdateCheck.h"

namespace sentora {

// Where the update checker stands. A found release comes with the kind of change it brings; a
// failure with the sentence that tells the user what went wrong.
struct UpdateStatus {
    enum class State { idle, checking, upToDate, available, downloading, failed };

    State state = State::idle;
    std::optional<tolva::AppRelease> release;  // with `available`
    tolva::AppVersion::Kind kind = tolva::AppVersion::Kind::fix;
    std::string failure;  // with `failed`
    double fraction = 0;  // with `downloading`, 0 to 1

    static UpdateStatus available(tolva::AppRelease release, tolva::AppVersion::Kind kind) {
        return {State::available, std::move(release), kind, {}};
    }
    static UpdateStatus failed(std::string sentence) { return {State::failed, {}, {}, std::move(sentence)}; }
    static UpdateStatus downloading(double fraction) { return {State::downloading, {}, {}, {}, fraction}; }

    friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;
};

// The localised headline of a release on offer: "Vigila 2.1.0 is available — new features."
std::string releaseHeadline(const tolva::AppRelease& release, tolva::AppVersion::Kind kind);

// Checks for and installs signed application updates.
class AppUpdater : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the update checker: model.updater")

public:
    explicit AppUpdater(QObject* parent = nullptr) : QObject(parent) {}

    virtual tolva::UpdateCheck::Mode mode() const = 0;
    // Stored at once; the periodic check follows it from its next round.
    virtual void setMode(tolva::UpdateCheck::Mode mode) = 0;
    // When a check last got an answer from the server.
    virtual std::optional<tolva::Date> lastCheck() const = 0;
    virtual bool isChecking() const = 0;
    // Whether a product server with a release key is set up; without one a check asks nobody.
    virtual bool isConfigured() const { return true; }
    // The version that releases are compared with.
    virtual tolva::AppVersion runningVersion() const = 0;
    // Asks for the signed release and compares it with the running version; returns at once
    // when a check is running.
    virtual void check(std::function<void()> done) = 0;

    virtual UpdateStatus status() const = 0;
    // Downloads the release, checks it against its digest and opens it; the status tells how it
    // goes (downloading, then failed when it fails).
    virtual void download(const tolva::AppRelease& release) = 0;

Q_SIGNALS:
    void checkingChanged();
    void statusChanged();
    void modeChanged();
    void lastCheckChanged();
};

}  // namespace sentora
