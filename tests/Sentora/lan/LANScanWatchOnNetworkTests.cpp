#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "NeighbourCache.h"
#include "RouteTable.h"
#include "lan/LANWatchFixture.h"
#include "support/NeighbourNamespace.h"
#include "support/PrivateBus.h"
#include "system/DesktopNotifications.h"

namespace sentora {
namespace {

using tolva::testing::NeighbourNamespace;
using tolva::testing::ParkedProcess;

constexpr auto pi = "B8:27:EB:12:34:56";
constexpr auto router = "00:11:22:33:44:55";

// The desktop's notification service: every notice it is asked to show is noted as
// "summary / body", and answered with an id as the service does.
class FakeNotificationService final : public QDBusVirtualObject {
public:
    explicit FakeNotificationService(QDBusConnection bus) : bus_(std::move(bus)) {
        registered = bus_.registerService("org.freedesktop.Notifications") &&
                     bus_.registerVirtualObject(path, this, QDBusConnection::SingleNode);
    }
    ~FakeNotificationService() override { bus_.unregisterObject(path); }

    static constexpr auto path = "/org/freedesktop/Notifications";
    bool registered = false;
    std::vector<std::string> shown;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.member() != "Notify" || message.arguments().size() != 8) return false;
        const auto arguments = message.arguments();
        shown.push_back((arguments[3].toString() + " / " + arguments[4].toString()).toStdString());
        return bus_.send(message.createReply(QVariant::fromValue(static_cast<uint>(shown.size()))));
    }

private:
    QDBusConnection bus_;
};

// The real tables of a network namespace of the test's own, and the desktop's notification
// service on a bus of the test's own.
TEST(LANScanWatchOnNetwork, FindsTheDevicesAndTheGatewayAndTellsOfAWatchedOneComingBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    if (!std::filesystem::exists("/usr/sbin/ip")) GTEST_SKIP() << "needs iproute2";
    NeighbourNamespace netns;
    ASSERT_TRUE(netns.ready());
    ASSERT_TRUE(netns.ip(std::string("neigh add ") + NeighbourNamespace::gateway + " lladdr " + router +
                         " dev v0 nud permanent"));
    const ParkedProcess parked(netns.name());
    ASSERT_TRUE(parked.entered());
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "no dbus-daemon";
    FakeNotificationService service(bus.connect());
    ASSERT_TRUE(service.registered);
    DesktopNotifications desktop(bus.connect());

    LANWatchFixture lan;
    lan.notices = &desktop;
    lan.realSystem = LANScanWatch::System{
        .readTables =
            [&] {
                auto neighbours = tolva::platform::NeighbourCache::readKernelTable(parked.table("arp"));
                return LANScanWatch::Tables{neighbours ? std::optional(*neighbours) : std::nullopt,
                                            tolva::platform::RouteTable::readDefaultGateway(parked.table("route"))};
            },
        .reverseName = [](const std::string&) { return std::optional<std::string>(); }};
    auto& first = lan.start();
    // The incomplete neighbour and the broadcast one are no devices.
    ASSERT_EQ(first.deviceTable().size(), 4u);
    EXPECT_TRUE(lan.device(router).isGateway);
    EXPECT_EQ(lan.device(router).ip, NeighbourNamespace::gateway);
    EXPECT_EQ(lan.device(pi).displayName(), "Raspberry Pi Foundation");
    EXPECT_EQ(lan.device(pi).kind(), tolva::DeviceKind::board);
    EXPECT_EQ(lan.device("DA:A1:19:00:00:01").vendor.kind(), tolva::OUIVendorLookup::Result::Kind::locallyAdministered);
    first.setWatched(pi, true);

    // The next run remembers it, and the first scan finds it back.
    lan.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.shown.empty(); }, 30'000));
    EXPECT_EQ(service.shown, std::vector<std::string>{"Raspberry Pi Foundation is back online / Seen on your "
                                                      "network just now."});

    // Gone from the neighbour cache, it goes offline at the first scan more than 150 s later.
    ASSERT_TRUE(netns.ip("neigh del 10.77.0.7 dev v1"));
    for (int scan = 0; scan < 3; ++scan) lan.nextScan();
    EXPECT_FALSE(lan.device(pi).online);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.shown.size() == 2; }, 30'000));
    EXPECT_EQ(service.shown.back(), "Raspberry Pi Foundation went offline / No longer seen on your network.");
}

}  // namespace
}  // namespace sentora
