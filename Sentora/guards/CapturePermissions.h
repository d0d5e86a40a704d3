#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "capture/CaptureSession.h"

namespace sentora {

// Takes one app's camera or microphone permission away, so that it must ask again.
class CapturePermissions {
public:
    // Nothing on success, else a sentence for the user.
    using Done = std::function<void(std::optional<std::string>)>;
    virtual ~CapturePermissions() = default;
    virtual void reset(tolva::CaptureDevice device, const tolva::CaptureUser& user, Done done) = 0;
};

// On this system only sandboxed apps ask for the camera and microphone: a Flatpak app's answer
// is kept in the desktop portal's permission store, where removing it makes the portal ask
// again. Programs outside a sandbox use the devices without asking, which the answer says
// plainly instead of pretending to change something.
class PortalCapturePermissions final : public QObject, public CapturePermissions {
    Q_OBJECT

public:
    static constexpr auto service = "org.freedesktop.impl.portal.PermissionStore";
    static constexpr auto path = "/org/freedesktop/impl/portal/PermissionStore";
    static constexpr auto table = "devices";
    // How long the store may take to answer.
    static constexpr int timeoutMs = 10'000;

    explicit PortalCapturePermissions(QDBusConnection bus, QObject* parent = nullptr);

    void reset(tolva::CaptureDevice device, const tolva::CaptureUser& user, Done done) override;

    // The sentence for an app that no permission governs.
    static std::string unsandboxedSentence(const tolva::CaptureUser& user);

private:
    QDBusConnection bus_;
};

}  // namespace sentora
