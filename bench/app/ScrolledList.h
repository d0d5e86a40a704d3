#pragma once

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BenchShell.h"
#include "ThreadTimes.h"
#include "kit/Kit.h"

namespace sentora {

// A window whose list scrolls without a stop: the frame times it puts on screen and the CPU time
// its threads use meanwhile (goal of a page's list: ≤ 33 ms a frame on 2 cores with the software
// renderer; run with `taskset -c 0,1` under Xvfb).
struct ScrollMeter {
    static constexpr int watchMs = 4000;
    static constexpr int settleCeilingMs = 30'000;
    static constexpr double pixelsPerFrame = 40;

    QQuickWindow* window = nullptr;
    std::vector<double> frameTimes;
    QElapsedTimer sinceLast;

    // Times the frames of `shown` from now on, once it has put its first one on screen.
    void watch(QQuickWindow* shown) {
        window = shown;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            if (sinceLast.isValid()) frameTimes.push_back(static_cast<double>(sinceLast.nsecsElapsed()) / 1e6);
            sinceLast.restart();
        });
        for (int waited = 0; frameTimes.empty() && waited < settleCeilingMs; waited += 100) runFor(100);
    }

    // Scrolls `list` down by a step before every frame, wrapping at the end, for `watchMs`;
    // returns the CPU time the threads used meanwhile.
    ThreadTimes scroll(QQuickItem* list) {
        const auto step = [list] {
            const double top = list->property("originY").toDouble();
            const double end = top + list->property("contentHeight").toDouble() - list->height();
            double next = list->property("contentY").toDouble() + pixelsPerFrame;
            if (next > end) next = top;
            list->setProperty("contentY", next);
        };
        const auto connection = QObject::connect(window, &QQuickWindow::afterAnimating, list, step);
        window->update();
        const auto keepDrawing =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { window->update(); });
        frameTimes.clear();
        sinceLast.invalidate();
        const auto start = ThreadTimes::now();
        runFor(watchMs);
        const auto used = ThreadTimes::now() - start;
        QObject::disconnect(connection);
        QObject::disconnect(keepDrawing);
        return used;
    }

    // The last scroll's frame time that `share` of its frames do not exceed; 0 without frames.
    double frameTimeAt(double share) const {
        if (frameTimes.empty()) return 0;
        auto times = frameTimes;
        const auto index = std::min(times.size() - 1, static_cast<std::size_t>(share * times.size()));
        std::ranges::nth_element(times, times.begin() + static_cast<std::ptrdiff_t>(index));
        return times[index];
    }

    // Scrolls `shown` once per iteration and reports its frames: the median as the iteration's
    // time, the 95th percentile, the worst, and each frame's CPU time.
    void measure(benchmark::State& state, QQuickItem* shown) {
        for (auto _ : state) {
            const auto cpu = scroll(shown);
            if (frameTimes.empty()) {
                state.SkipWithError("no frame was drawn");
                return;
            }
            state.SetIterationTime(frameTimeAt(0.5) / 1000);
            state.counters["frames"] = static_cast<double>(frameTimes.size());
            state.counters["medianMs"] = frameTimeAt(0.5);
            state.counters["p95Ms"] = frameTimeAt(0.95);
            state.counters["worstMs"] = frameTimeAt(1);
            const auto perFrame = [this](double seconds) {
                return seconds / static_cast<double>(frameTimes.size()) * 1000;
            };
            state.counters["guiMsPerFrame"] = perFrame(cpu.gui);
            state.counters["drawingMsPerFrame"] = perFrame(cpu.drawing);
        }
    }

    // Scrolls `shown` once more, hidden, and reports the window's frames meanwhile beside the
    // figures above: what the window round the list costs a frame, and so the list's own share.
    void measureAround(benchmark::State& state, QQuickItem* shown) {
        shown->setVisible(false);
        const auto cpu = scroll(shown);
        shown->setVisible(true);
        state.counters["aroundMedianMs"] = frameTimeAt(0.5);
        state.counters["aroundP95Ms"] = frameTimeAt(0.95);
        if (!frameTimes.empty()) {
            state.counters["aroundDrawingMsPerFrame"] = cpu.drawing / static_cast<double>(frameTimes.size()) * 1000;
        }
    }
};

// The main window on one page, scrolled without a stop.
struct ScrolledList : ScrollMeter {
    ShellWindows app;

    // Opens the main window once `fill` has given the model its data, and hands the shown page
    // `variant` (its `showVariant` hook, as a still picture does) when one is given.
    template <class Fill>
    ScrolledList(QVariantMap properties, Fill fill, const QString& variant = {}) : app(std::move(properties)) {
        fill(app.shell.model);
        watch(app.open("main"));
        // The page is made once the window is on screen.
        if (!variant.isEmpty()) {
            showPageVariant(variant);
            runFor(500);
        }
    }
    ~ScrolledList() { window->close(); }

    void showPageVariant(const QString& variant) const {
        auto* pages = window->findChild<QObject*>("pages");
        auto* page = pages ? pages->property("currentItem").value<QObject*>() : nullptr;
        if (page) QMetaObject::invokeMethod(page, "showVariant", Q_ARG(QVariant, variant));
    }

    // The shown list: the one named `name` that is visible.
    QQuickItem* list(const char* name) const {
        for (auto* item : window->findChildren<QQuickItem*>(QString::fromLatin1(name))) {
            if (item->isVisible()) return item;
        }
        return nullptr;
    }

    // Scrolls the list named `name`; skipped when the page shows none.
    void measure(benchmark::State& state, const char* name) {
        QQuickItem* shown = list(name);
        if (!shown) {
            state.SkipWithError("the page shows no list");
            return;
        }
        ScrollMeter::measure(state, shown);
    }
};

// A floor of a page's list: the window that `source` declares, with the kit's types at hand,
// scrolling its item named "bareList" shown and then hidden.
inline void scrollBareList(benchmark::State& state, const QString& source) {
    QQmlEngine engine;
    Kit::prepare(engine);
    QQmlComponent component(&engine);
    component.setData(source.toUtf8(), QUrl());
    const std::unique_ptr<QObject> made(component.create());
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    auto* list = window ? window->findChild<QQuickItem*>("bareList") : nullptr;
    if (!list) {
        const std::string why = component.errorString().toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    ScrollMeter meter;
    meter.watch(window);
    meter.measure(state, list);
    if (!state.error_occurred()) meter.measureAround(state, list);
}

}  // namespace sentora
