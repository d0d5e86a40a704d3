/*
 * Takes a sandboxed app's camera or microphone answer out of the desktop portal's permission store
 * over D-Bus. A request first passes two checks, the publisher team and the shape of the app id,
 * and failing either ends it with a sentence and no bus traffic. Otherwise the call goes out
 * without blocking. So `done` runs before `reset` returns on a refusal, but later, from the event
 * loop, once a call was sent.
 */
#include "guards/CapturePermissions.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "CodeSigning.h"
#include "capture/CaptureActions.h"
#include "foundation/Localization.h"

namespace sentora {

PortalCapturePermissions::PortalCapturePermissions(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

std::string PortalCapturePermissions::unsandboxedSentence(const tolva::CaptureUser& user) {
    return tolva::localizedFormat(
        "%@ runs outside a sandbox, where this system asks no permission for the camera or microphone, so there is "
        "nothing to take away. Quit it or block its internet instead.",
        {user.name});
}

void PortalCapturePermissions::reset(tolva::CaptureDevice device, const tolva::CaptureUser& user, Done done) {
    if (user.teamID != tolva::platform::PublisherTeam::flatpak) {
        done(unsandboxedSentence(user));
        return;
    }
    // The app id goes to the store as one argument; it must still look like an app id.
    if (!tolva::CaptureActions::resetPermissionArguments(device, user.bundleID)) {
        done(tolva::localized("Vigila couldn't tell which app this is, so it changed nothing."));
        return;
    }
    auto call = QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                               QString::fromLatin1(service), QStringLiteral("DeletePermission"));
    call << QString::fromLatin1(table)
         << QString::fromLatin1(device == tolva::CaptureDevice::camera ? "camera" : "microphone")
         << QString::fromStdString(*user.bundleID);
    // The watcher is a child of this object, so destroying the object drops a pending reply and
    // `done` is not run. No answer within `timeoutMs` arrives as an error and ends in the failure
    // sentence.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* w) {
        // Deleted later because the watcher is still emitting the signal that runs this code.
        w->deleteLater();
        const QDBusPendingReply<> reply = *w;
        // An app with no stored answer will be asked anyway: nothing was left to remove.
        if (!reply.isError() || reply.error().name() == QStringLiteral("org.freedesktop.portal.Error.NotFound")) {
            done(std::nullopt);
            return;
        }
        done(tolva::localizedFormat("The desktop's permission store did not remove it: %@",
                                    {reply.error().message().toStdString()}));
    });
}

}  // namespace sentora
