#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "kit/Kit.h"
#include "menubar/MenuTracking.h"
#include "prompts/PromptQueue.h"
#include "prompts/PromptWindow.h"
#include "prompts/QuickPromptPanel.h"
#include "rules/RuleStore.h"
#include "scheduling/BootClockScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "support/FakeServices.h"
#include "support/Fakes.h"
#include "support/SimulatedFilter.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

constexpr int ceilingMs = 60'000;

std::string askAt(int second, const std::string& hostname, const std::string& ip) {
    return R"({"at": )" + std::to_string(second) + R"(, "open": {"id": ")" + tolva::UUID::random().uuidString() +
           R"(", "pid": 1, "host": ")" + ip + R"(", "hostname": ")" + hostname + R"(", "port": 443}})";
}

// The real panel, telling the test each time it is shown.
struct WatchedPanel final : PromptPanel {
    WatchedPanel(QQmlEngine& engine, PromptWindow& content) : inner(engine, content) {}
    void present() override {
        inner.present();
        if (presented) presented(inner.window());
    }
    void dismiss() override { inner.dismiss(); }
    QuickPromptPanel inner;
    std::function<void(QQuickWindow*)> presented;
};

// The filter daemon asks about each new flow; the model's queue shows it on the real panel.
TEST(PromptPanelOnDesktop, AnAskFromTheFilterIsShownAndAnsweredFromTheKeyboard) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    std::string flows = "[";
    const int asks = 6;
    // The filter lets pass what comes before the application has registered, and plays its flows
    // from its own start: it starts once the panel has been drawn (slow with cold caches), and its
    // first ask leaves the daemon's start-up and the model's link their time.
    for (int i = 0; i < asks; ++i)
        flows += (i ? "," : "") +
                 askAt(4 + 2 * i, "www.shop" + std::to_string(i) + ".co.uk", "198.51.100." + std::to_string(10 + i));
    testing::SimulatedFilter filter(flows + "]", {}, testing::SimulatedFilter::Start::later);

    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    FakeServices services;
    services.makeLink = filter.linkMaker(scheduler);
    services.database = tolva::testing::inMemoryDatabase();
    AppModel model(services, {scheduler, activity, menuTracking});
    // The autopilot suggests and leaves every prompt to the user.
    services.autopilot->verdict = Autopilot::Verdict{.answer = std::nullopt, .decision = {}};
    QQmlEngine engine;
    Kit::prepare(engine);
    PromptWindow content(model.prompts(), scheduler, model.logos());
    auto owned = std::make_unique<WatchedPanel>(engine, content);
    auto* panel = &owned->inner;
    // As the application does once it has launched: the panel is drawn once where no screen
    // shows it, then hidden and given back to the window manager.
    panel->prepare();
    {
        auto* window = panel->window();
        ASSERT_NE(window, nullptr);
        const QRect desktop = window->screen()->virtualGeometry();
        EXPECT_FALSE(desktop.intersects(window->geometry())) << "drawn at " << window->x() << "," << window->y();
        // A line high, so that what it keeps while hidden is not a whole card's frame buffers.
        EXPECT_EQ(window->height(), 1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, ceilingMs));
        EXPECT_FALSE(window->flags().testFlag(Qt::X11BypassWindowManagerHint));
    }

    // From the moment an ask reaches the queue to the panel's next frame on screen.
    QElapsedTimer sinceAsk;
    std::vector<double> latencies;
    bool watchingFrames = false;
    QObject::connect(&model.prompts(), &PromptQueue::itemsChanged, [&] {
        if (model.prompts().count() == 1 && !sinceAsk.isValid()) sinceAsk.start();
    });
    owned->presented = [&](QQuickWindow* window) {
        if (!window || std::exchange(watchingFrames, true)) return;
        QObject::connect(window, &QQuickWindow::frameSwapped, [&] {
            if (!sinceAsk.isValid()) return;
            latencies.push_back(static_cast<double>(sinceAsk.nsecsElapsed()) / 1e6);
            sinceAsk.invalidate();
        });
    };
    model.prompts().setPanel(std::move(owned));
    // The panel's window reads `content`: it goes first, however the test ends.
    const auto releasePanel = qScopeGuard([&] { model.prompts().setPanel(std::make_unique<NoPromptPanel>()); });
    filter.start();
    services.activator->onChange({SystemExtensionActivator::State::Kind::activated, {}});

    const auto nextHead = [&](int answered) {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return model.prompts().count() >= 1 && latencies.size() > std::size_t(answered); }, ceilingMs))
            << filter.process().errorText();
        auto* window = panel->window();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        // It takes the keyboard by itself, and keys answer once it has been seen a moment.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, ceilingMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return content.keysAnswer(); }, ceilingMs));
    };

    for (int i = 0; i < asks; ++i) {
        nextHead(i);
        if (HasFatalFailure()) return;
        auto* window = panel->window();
        if (i == 0) {
            // Placed 16 points from the top-right corner of the free area, and counting down.
            const QRect area = window->screen()->availableGeometry();
            EXPECT_EQ(window->position(), PromptPanel::placement(area, window->size()));
            EXPECT_EQ(window->width(), 460);
            // Back to the card's own height once on screen.
            EXPECT_GT(window->height(), 100);
            EXPECT_EQ(window->height(), qRound(window->property("cardHeight").toReal()));
            const QString first = content.countdownText();
            EXPECT_TRUE(QTest::qWaitFor([&] { return content.countdownText() != first; }, ceilingMs));
            // A choice made on this prompt does not outlive it.
            content.chooseScope(1);
            content.chooseLifetime(2);
            EXPECT_EQ(content.optionsHelp(), "Until I restart · The whole website");
        } else {
            EXPECT_EQ(content.optionsHelp(), "Always · Only this address");
        }
        const bool allow = i % 2 == 0;
        if (allow)
            QTest::keyClick(window, Qt::Key_Return);
        else
            QTest::keyClick(window, Qt::Key_Backspace, Qt::ControlModifier);
        const std::string shop = "shop" + std::to_string(i) + ".co.uk";
        const std::string remote = i == 0 ? shop : "www." + shop;
        const auto stored = [&]() -> const tolva::Rule* {
            for (const auto& rule : model.rules().rules())
                if (rule.remote.text() == remote) return &rule;
            return nullptr;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored() != nullptr; }, ceilingMs))
            << "prompt " << i << ": " << content.hostText().toStdString() << ", " << model.prompts().count()
            << " waiting; stored: " << [&] {
                   std::string all;
                   for (const auto& rule : model.rules().rules()) all += rule.remote.text() + " ";
                   return all;
               }();
        EXPECT_EQ(stored()->action, allow ? tolva::Action::allow : tolva::Action::deny);
        EXPECT_EQ(stored()->lifetime.kind(),
                  i == 0 ? tolva::Lifetime::Kind::untilRestart : tolva::Lifetime::Kind::forever);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, ceilingMs));
    }

    ASSERT_EQ(latencies.size(), std::size_t(asks));
    std::vector<double> later(latencies.begin() + 1, latencies.end());
    std::ranges::sort(later);
    std::printf("prompt on screen after its ask: first %.1f ms, then median %.1f ms (worst %.1f ms)\n", latencies[0],
                later[later.size() / 2], later.back());
    RecordProperty("firstPromptMs", std::to_string(latencies[0]));
    RecordProperty("medianPromptMs", std::to_string(later[later.size() / 2]));
}

// On a first launch the panel's first frame links its programs from source, and the window that
// did so is made again: the prompt then shows in the new window, made ready the same way.
TEST(PromptPanelOnDesktop, PreparedWithProgramsFromSourceItIsMadeAgainAndShowsPrompts) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    BootClockScheduler scheduler;
    FixedAppActivity activity;
    MenuTracking menuTracking;
    FakeServices services;
    services.database = tolva::testing::inMemoryDatabase();
    AppModel model(services, {scheduler, activity, menuTracking});
    QQmlEngine engine;
    Kit::prepare(engine);
    PromptWindow content(model.prompts(), scheduler, model.logos());
    QuickPromptPanel panel(engine, content);

    panel.prepare(QuickPromptPanel::Programs::fromSource);
    const QPointer<QQuickWindow> first = panel.window();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.window() != first; }, ceilingMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, ceilingMs)) << "the first window is kept";
    auto* again = panel.window();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !again->isVisible(); }, ceilingMs));
    EXPECT_FALSE(again->flags().testFlag(Qt::X11BypassWindowManagerHint));
    // Made once more only: it stays the panel's window.
    QTest::qWait(200);
    EXPECT_EQ(panel.window(), again);

    panel.present();
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->position(), PromptPanel::placement(again->screen()->availableGeometry(), again->size()));
    panel.dismiss();
}

}  // namespace
}  // namespace sentora
