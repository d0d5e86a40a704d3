// What the Suggestions page costs while the user scrolls 2,000 destinations that no rule decided:
// frame times of its list scrolling without a stop (goal: ≤ 33 ms a frame on 2 cores with the
// software renderer; run with `taskset -c 0,1` under Xvfb). Beside it, the floor of that goal: a
// bare window of the same size that scrolls as many cards of the same texts and plates, drawn
// by Qt Quick's own rectangles and texts under the same renderer.

#include <benchmark/benchmark.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>
#include <string>
#include <vector>

#include "ScrolledList.h"
#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "navigation/Page.h"

namespace sentora {
namespace {

constexpr int unmatched = 2'000;

// Destinations of 40 unpackaged programs, none decided by a rule, one every 3 s back from `now`.
std::vector<tolva::FlowEvent> undecided(tolva::Date now) {
    std::vector<tolva::FlowEvent> batch(static_cast<std::size_t>(unmatched));
    for (int index = 0; index < unmatched; ++index) {
        auto& event = batch[static_cast<std::size_t>(index)];
        event.id = tolva::UUID::random();
        event.kind = tolva::FlowEvent::Kind::opened;
        event.timestamp = now.addingSeconds(-3.0 * index);
        event.app.path = "/opt/tools/bin/tool" + std::to_string(index % 40);
        event.remoteIP = "10.1." + std::to_string(index / 256 % 256) + "." + std::to_string(index % 256);
        event.remoteHost = "api" + std::to_string(index) + ".service" + std::to_string(index % 90) + ".example.com";
        event.remotePort = 443;
        event.verdict = index % 5 == 0 ? tolva::Action::deny : tolva::Action::allow;
    }
    return batch;
}

void BM_SuggestionsScroll(benchmark::State& state) {
    ScrolledList page({{"snapshot", false}, {"startPage", static_cast<int>(Page::suggested)}},
                      [](AppModel& model) { model.connections().ingest(undecided(tolva::Date::now())); });
    page.measure(state, "suggestionList");
}
BENCHMARK(BM_SuggestionsScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The main window's size on the benchmark's screen, its sidebar, and cards as tall as the page's
// with their icon, title, two lines of body, the app line and two buttons, on a gradient.
constexpr auto bareCards = R"(
import QtQuick
Window {
    width: 1100
    height: 860
    visible: true
    color: "#0d0b1f"
    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#1d1640" }
            GradientStop { position: 1; color: "#0d0b1f" }
        }
    }
    Rectangle {
        width: 240
        height: parent.height
        color: Qt.rgba(1, 1, 1, 0.04)
        Column {
            x: 20
            y: 60
            spacing: 16
            Repeater {
                model: 14
                Row {
                    spacing: 10
                    Rectangle { width: 18; height: 18; radius: 5; color: Qt.rgba(0.6, 0.5, 1, 0.6) }
                    Text { text: "Page " + index; color: "white"; font.pointSize: 13 }
                }
            }
        }
    }
    ListView {
        objectName: "bareList"
        x: 240
        width: parent.width - 240
        height: parent.height
        model: 2000
        spacing: 16
        reuseItems: true
        cacheBuffer: 600
        delegate: Item {
            required property int index
            width: ListView.view.width
            height: 122
            Rectangle {
                x: 28
                width: parent.width - 56
                height: parent.height
                radius: 20
                color: Qt.rgba(1, 1, 1, 0.06)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.12)
                Rectangle { x: 20; y: 20; width: 46; height: 46; radius: 23; color: Qt.rgba(0.55, 0.45, 1, 0.35) }
                Column {
                    x: 82
                    y: 20
                    width: parent.width - 82 - 250
                    spacing: 5
                    Text {
                        width: parent.width
                        text: "tool" + (index % 40) + " talks to api" + index + ".service" + (index % 90) + ".example.com"
                        font.pointSize: 17
                        font.weight: Font.DemiBold
                        color: "white"
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        text: "This program has no package and no rule decides where it may connect. Allow it or block it."
                        font.pointSize: 14
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Qt.rgba(1, 1, 1, 0.7)
                    }
                    Text {
                        text: "tool" + (index % 40) + " · 3 minutes ago"
                        font.pointSize: 12
                        color: Qt.rgba(1, 1, 1, 0.5)
                    }
                }
                Row {
                    x: parent.width - width - 20
                    y: 20
                    spacing: 8
                    Repeater {
                        model: ["Block", "Allow"]
                        Rectangle {
                            required property string modelData
                            width: 84
                            height: 30
                            radius: 9
                            color: Qt.rgba(1, 1, 1, 0.1)
                            Text { anchors.centerIn: parent; text: parent.modelData; color: "white"; font.pointSize: 13 }
                        }
                    }
                }
            }
        }
    }
}
)";

void BM_SuggestionsScrollFloor(benchmark::State& state) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(bareCards, QUrl());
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
}
BENCHMARK(BM_SuggestionsScrollFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
