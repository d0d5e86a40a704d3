#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <QThread>
#include <mutex>
#include <set>

#include "guards/CapturePermissions.h"
#include "support/PrivateBus.h"

namespace sentora {
namespace {

// The desktop portal's permission store, on a bus of the test's own: it holds the answers of
// the apps it lists in its "devices" table, and forgets one when asked. It answers on a thread
// of its own.
class FakePermissionStore final : public QDBusVirtualObject {
public:
    FakePermissionStore(QDBusConnection bus, std::set<QString> answered)
        : bus_(std::move(bus)), answered_(std::move(answered)) {
        thread_.start();
        moveToThread(&thread_);
        registered = bus_.registerService(PortalCapturePermissions::service) &&
                     bus_.registerVirtualObject(PortalCapturePermissions::path, this);
    }
    ~FakePermissionStore() override {
        bus_.unregisterObject(PortalCapturePermissions::path);
        bus_.unregisterService(PortalCapturePermissions::service);
        thread_.quit();
        thread_.wait();
    }
    bool registered = false;
    std::set<QString> forgotten() const {
        std::lock_guard lock(mutex_);
        return forgotten_;
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.member() != "DeletePermission" || message.arguments().size() != 3) return false;
        const auto id = message.arguments()[1].toString();
        const auto app = message.arguments()[2].toString();
        std::lock_guard lock(mutex_);
        if (message.arguments()[0].toString() != "devices") return false;
        if (!answered_.erase(app + " " + id)) {
            return bus_.send(message.createErrorReply("org.freedesktop.portal.Error.NotFound", "No entry"));
        }
        forgotten_.insert(app + " " + id);
        return bus_.send(message.createReply());
    }

private:
    QDBusConnection bus_;
    QThread thread_;
    mutable std::mutex mutex_;
    std::set<QString> answered_;
    std::set<QString> forgotten_;
};

// The answer of one reset, once it has come.
std::optional<std::optional<std::string>> reset(PortalCapturePermissions& permissions, tolva::CaptureDevice device,
                                                const tolva::CaptureUser& user) {
    std::optional<std::optional<std::string>> answer;
    permissions.reset(device, user, [&](std::optional<std::string> text) { answer = std::move(text); });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 20'000)) return std::nullopt;
    return answer;
}

TEST(PortalCapturePermissions, AFlatpakAppsAnswerIsForgottenAndAFailureIsSaid) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
    const tolva::CaptureUser cheese{
        .pid = 41, .bundleID = "org.gnome.Cheese", .teamID = "flatpak", .path = "/app/bin/cheese", .name = "Cheese"};
    PortalCapturePermissions permissions(bus.connect());

    // No permission store on the bus: the failure is said, never reported as done.
    const auto unreachable = reset(permissions, tolva::CaptureDevice::camera, cheese);
    ASSERT_TRUE(unreachable);
    ASSERT_TRUE(unreachable->has_value());
    EXPECT_TRUE((*unreachable)->starts_with("The desktop's permission store did not remove it: ")) << **unreachable;

    // Answered, with nothing to say: success.
    const std::optional<std::optional<std::string>> done{std::in_place};
    FakePermissionStore store(bus.connect(), {"org.gnome.Cheese camera"});
    ASSERT_TRUE(store.registered);
    EXPECT_EQ(reset(permissions, tolva::CaptureDevice::camera, cheese), done);
    EXPECT_EQ(store.forgotten(), std::set<QString>{"org.gnome.Cheese camera"});
    // Its microphone was never answered: the portal asks anyway, which is what the user wanted.
    EXPECT_EQ(reset(permissions, tolva::CaptureDevice::microphone, cheese), done);
    EXPECT_EQ(store.forgotten().size(), 1u);
}

}  // namespace
}  // namespace sentora
