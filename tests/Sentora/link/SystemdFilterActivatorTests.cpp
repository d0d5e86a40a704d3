/*
 * Drives the systemd activator over a private bus, where a fake service manager answers its calls
 * and sends the job signal. A test sets the fake's switches, calls activate() or refreshStatus(),
 * waits while the event loop carries the messages, then compares the states told through onChange
 * and, for activation, the calls the fake noted. Activation goes through Subscribe,
 * EnableUnitFiles and StartUnit to the job's result; a status request goes from LoadUnit to
 * GetAll. The install prefix check, which stops an activation before its first call, is also
 * tested alone.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTest>
#include <functional>

#include "link/SystemdFilterActivator.h"
#include "support/PrivateBus.h"

namespace sentora {
namespace {

using Kind = SystemExtensionActivator::State::Kind;
using State = SystemExtensionActivator::State;

constexpr auto unitName = "tolva-filter.service";
constexpr auto managerPath = "/org/freedesktop/systemd1";
constexpr auto unitPath = "/org/freedesktop/systemd1/unit/tolva_2dfilter_2eservice";

// The service manager's side of what the activator asks, as systemd answers it: the unit's files
// are enabled, the unit started by a job that ends with `jobResult` (announced by JobRemoved),
// and the unit's state read through its properties. Requests that need privileges are refused
// with "interactive authorization required" unless they allow interaction (while
// `needsAuthorization`), and refused outright while `denies`. Every call is noted as
// "<method>" or "<method> interactive".
class FakeSystemd final : public QDBusVirtualObject {
public:
    explicit FakeSystemd(QDBusConnection bus) : bus_(std::move(bus)) {
        // SubPath brings calls on paths below the manager's here too, so the unit's properties are
        // answered by the same object. If the name or the path cannot be claimed, registered stays
        // false and a test can stop early.
        registered = bus_.registerService("org.freedesktop.systemd1") &&
                     bus_.registerVirtualObject(managerPath, this, QDBusConnection::SubPath);
    }
    ~FakeSystemd() override { bus_.unregisterObject(managerPath); }

    bool registered = false;
    bool needsAuthorization = false;
    bool denies = false;
    bool unitExists = true;
    bool failsStatus = false;
    // Sends JobRemoved ahead of StartUnit's answer, so the activator hears of a job's end before
    // it has learned the job's path.
    bool signalsBeforeReply = false;
    QString jobResult = "done";
    QString loadState = "loaded";
    QString activeState = "active";
    std::vector<std::string> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        const auto method = message.member();
        // Noted before any refusal, so a refused call and its interactive repeat both show up in
        // the list.
        calls.push_back(method.toStdString() + (message.isInteractiveAuthorizationAllowed() ? " interactive" : ""));
        if (method == "Subscribe") return reply(message.createReply());
        if (method == "LoadUnit") {
            // A status request ends here, since without a unit path there are no properties to ask
            // for.
            if (failsStatus) return reply(message.createErrorReply("org.freedesktop.DBus.Error.Failed", "broken"));
            return reply(message.createReply(QVariant::fromValue(QDBusObjectPath(unitPath))));
        }
        if (method == "GetAll") {
            return reply(message.createReply(
                QVariantMap{{"LoadState", loadState}, {"ActiveState", activeState}, {"UnitFileState", "enabled"}}));
        }
        // False tells QtDBus that the call was not handled. Only the two privileged methods pass
        // this point, so the refusals below never touch Subscribe, LoadUnit or GetAll.
        if (method != "EnableUnitFiles" && method != "StartUnit") return false;
        // Denial comes first and ignores the interactive flag, so asking the user cannot get past
        // it. The missing unit comes last: while authorization is needed, a plain call hears of
        // that before it could hear that the unit does not exist.
        if (denies) return reply(message.createErrorReply("org.freedesktop.DBus.Error.AccessDenied", "Access denied"));
        if (needsAuthorization && !message.isInteractiveAuthorizationAllowed()) {
            return reply(message.createErrorReply("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired",
                                                  "Interactive authentication required."));
        }
        if (!unitExists) {
            return reply(message.createErrorReply("org.freedesktop.systemd1.NoSuchUnit",
                                                  "Unit file tolva-filter.service does not exist."));
        }
        // The list holds the reply's arguments, so the answer carries a single boolean.
        if (method == "EnableUnitFiles") return reply(message.createReply(QVariantList{true}));
        // The first job is number 1, with a path ending in job/1. Reply and signal carry the same
        // path, which ties a job's end to the request that started it.
        const auto id = ++jobs_;
        const QDBusObjectPath job(QStringLiteral("/org/freedesktop/systemd1/job/%1").arg(id));
        auto removed = QDBusMessage::createSignal(managerPath, "org.freedesktop.systemd1.Manager", "JobRemoved");
        removed << id << QVariant::fromValue(job) << QString(unitName) << jobResult;
        // Messages from one connection arrive in the order they were sent, so the place of this
        // send alone decides whether the signal or the reply comes first.
        if (signalsBeforeReply) bus_.send(removed);
        reply(message.createReply(QVariant::fromValue(job)));
        if (!signalsBeforeReply) bus_.send(removed);
        return true;
    }

private:
    bool reply(const QDBusMessage& answer) { return bus_.send(answer); }

    QDBusConnection bus_;
    uint jobs_ = 0;
};

// Puts the fake and a real activator on one bus and records what the activator tells. Member order
// matters: the bus must exist before the other two connect to it, and the fake claims its name
// before the activator is built.
struct ActivatorFixture {
    explicit ActivatorFixture(std::filesystem::path executable = "/usr/bin/sentora")
        : systemd(bus.connect()),
          activator({.executable = std::move(executable), .installed = {"/usr"}}, bus.connect()) {
        activator.onChange = [this](const State& state) { states.push_back(state); };
    }
    // Waits until `count` states were told, then lets the bus settle on anything further.
    bool told(std::size_t count) {
        return QTest::qWaitFor([&] { return states.size() >= count; }, 30'000);
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> all;
        for (const auto& state : states) all.push_back(state.kind);
        return all;
    }

    PrivateBus bus;
    FakeSystemd systemd;
    SystemdFilterActivator activator;
    std::vector<State> states;
};

// Containment goes by whole path components once dots are resolved: /usrlocal shares its first
// letters with /usr but is another folder, and a path that climbs out through .. is outside
// although its text starts with the prefix.
TEST(InstallLocation, HoldsOnlyProgramsBelowThePrefix) {
    const InstallLocation installed{"/usr"};
    const struct {
        const char* executable;
        bool inside;
    } cases[] = {
        {"/usr/bin/sentora", true},
        {"/usr/lib/sentora/bin/sentora", true},
        {"/home/ada/Downloads/sentora", false},
        {"/home/ada/usr/bin/sentora", false},
        {"/usrlocal/bin/sentora", false},
        {"/usr/../home/ada/sentora", false},
    };
    for (const auto& [executable, inside] : cases) EXPECT_EQ(installed.contains(executable), inside) << executable;
}

TEST(SystemdFilterActivator, AnApplicationOutsideTheInstallPrefixIsToldToMoveAndNothingIsAsked) {
    ActivatorFixture fixture("/home/ada/Downloads/sentora");
    ASSERT_TRUE(fixture.systemd.registered);
    fixture.activator.activate();
    // The failure is told within activate() itself, so it is counted without waiting.
    ASSERT_EQ(fixture.states.size(), 1u);
    EXPECT_EQ(fixture.states[0], (State{Kind::failed, "Move Sentora to /usr, then open it from there."}));
    // Gives queued events a turn before the list of calls is checked.
    QTest::qWait(0);
    EXPECT_TRUE(fixture.systemd.calls.empty());
}

// A case holds the fake's setup and the exact states and calls, in order. When authorization is
// needed, the plain EnableUnitFiles is refused, needsUserApproval is told, the call is repeated as
// interactive, and StartUnit goes out as interactive from the start. A denial or a missing unit
// stops before StartUnit and passes on the bus error's text. A job that ends with "failed" becomes
// a failure quoting that word in brackets.
TEST(SystemdFilterActivator, ActivationEnablesAndStartsTheUnitAndAsksForTheUsersApprovalWhenNeeded) {
    const struct {
        const char* name;
        std::function<void(FakeSystemd&)> setUp;
        std::vector<State> states;
        std::vector<std::string> calls;
    } cases[] = {
        {"allowed",
         [](FakeSystemd&) {},
         {{Kind::activating, {}}, {Kind::activated, {}}},
         {"Subscribe", "EnableUnitFiles", "StartUnit"}},
        {"the job ends before its answer",
         [](FakeSystemd& systemd) { systemd.signalsBeforeReply = true; },
         {{Kind::activating, {}}, {Kind::activated, {}}},
         {"Subscribe", "EnableUnitFiles", "StartUnit"}},
        {"approved by the user",
         [](FakeSystemd& systemd) { systemd.needsAuthorization = true; },
         {{Kind::activating, {}}, {Kind::needsUserApproval, {}}, {Kind::activated, {}}},
         {"Subscribe", "EnableUnitFiles", "EnableUnitFiles interactive", "StartUnit interactive"}},
        {"refused",
         [](FakeSystemd& systemd) { systemd.denies = true; },
         {{Kind::activating, {}}, {Kind::failed, "Access denied"}},
         {"Subscribe", "EnableUnitFiles"}},
        {"not installed",
         [](FakeSystemd& systemd) { systemd.unitExists = false; },
         {{Kind::activating, {}}, {Kind::failed, "Unit file tolva-filter.service does not exist."}},
         {"Subscribe", "EnableUnitFiles"}},
        {"the service fails to start",
         [](FakeSystemd& systemd) { systemd.jobResult = "failed"; },
         {{Kind::activating, {}}, {Kind::failed, "The Sentora filter service did not start (failed)."}},
         {"Subscribe", "EnableUnitFiles", "StartUnit"}},
    };
    for (const auto& [name, setUp, states, calls] : cases) {
        SCOPED_TRACE(name);
        ActivatorFixture fixture;
        ASSERT_TRUE(fixture.systemd.registered);
        setUp(fixture.systemd);
        fixture.activator.activate();
        // The wait ends at the expected count; comparing the whole list afterwards also catches a
        // wrong order and any extra state that has arrived by then.
        EXPECT_TRUE(fixture.told(states.size()));
        EXPECT_EQ(fixture.states, states);
        EXPECT_EQ(fixture.systemd.calls, calls);
        EXPECT_EQ(fixture.activator.state(), states.back());
    }
}

// Both activating states come ahead of either outcome, because no answer arrives until told() runs
// the event loop. The second request is neither merged with the first nor dropped, hence four
// states and two StartUnit calls.
TEST(SystemdFilterActivator, ActivatingTwiceAsksTwice) {
    ActivatorFixture fixture;
    fixture.activator.activate();
    fixture.activator.activate();
    ASSERT_TRUE(fixture.told(4));
    EXPECT_EQ(fixture.kinds(), (std::vector{Kind::activating, Kind::activating, Kind::activated, Kind::activated}));
    EXPECT_EQ(std::ranges::count(fixture.systemd.calls, "StartUnit"), 2);
}

// A loaded unit that is active tells activated, and one that is inactive or failed tells
// needsUserApproval. A unit still activating, one that was not found and a failed request tell
// nothing, so the state stays unknown.
TEST(SystemdFilterActivator, TheStatusComesFromTheUnitsStateAndRepeatsNothing) {
    const struct {
        const char* name;
        QString loadState, activeState;
        bool failsStatus;
        std::vector<Kind> told;
    } cases[] = {
        {"running", "loaded", "active", false, {Kind::activated}},
        {"installed, stopped", "loaded", "inactive", false, {Kind::needsUserApproval}},
        {"installed, failed", "loaded", "failed", false, {Kind::needsUserApproval}},
        {"on its way up", "loaded", "activating", false, {}},
        {"never installed", "not-found", "inactive", false, {}},
        {"status request failing", "loaded", "active", true, {}},
    };
    for (const auto& [name, loadState, activeState, failsStatus, told] : cases) {
        SCOPED_TRACE(name);
        ActivatorFixture fixture;
        fixture.systemd.loadState = loadState;
        fixture.systemd.activeState = activeState;
        fixture.systemd.failsStatus = failsStatus;
        // Twice: the second answer is the same and tells nothing.
        for (int round = 0; round < 2; ++round) {
            fixture.activator.refreshStatus();
            // A good status takes two calls, LoadUnit and GetAll, while a failing one stops after
            // LoadUnit. The rounds therefore wait for 2 and then 4 calls in total, or for 1 and
            // then 2 when the request fails.
            const auto answered = failsStatus ? 1u : 2u;
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return fixture.systemd.calls.size() >= answered * (round + 1); }, 30'000));
        }
        // One more request after both, so that their answers have all been taken.
        fixture.systemd.failsStatus = true;
        // Made to fail, this request stops at LoadUnit and adds no state. After good answers the
        // last call noted was GetAll, so a LoadUnit at the end shows that this request has
        // arrived.
        fixture.activator.refreshStatus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.systemd.calls.back() == "LoadUnit"; }, 30'000));
        QTest::qWait(0);
        EXPECT_EQ(fixture.kinds(), told);
        EXPECT_EQ(fixture.activator.state().kind, told.empty() ? Kind::unknown : told.back());
    }
}

}  // namespace
}  // namespace sentora
