// What the Suggestions page costs while the user scrolls 2,000 destinations that no rule decided:
// frame times of its list scrolling without a stop (goal: ≤ 33 ms a frame on 2 cores with the
// software renderer; run with `taskset -c 0,1` under Xvfb). Beside it, the floors of that goal: a
// bare window of the same size that scrolls as many cards of the same texts, their plates drawn
// by Qt Quick's own rectangles, or with the page's glass look (the backdrop, the plates' shadow
// and outline, glass icons) as the kit draws it, under the same renderer. Each also scrolls its
// list hidden (`around…` figures): the list's own share of a frame is the difference.

#include <benchmark/benchmark.h>

#include <QString>
#include <array>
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
    if (!state.error_occurred()) page.measureAround(state, page.list("suggestionList"));
}
BENCHMARK(BM_SuggestionsScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The main window's size on the benchmark's screen, its sidebar, and cards as tall as the page's
// with their icon, title, two lines of body, the app line and two buttons, on a gradient. The
// `@...@` marks take what lies under the window or its pane, a card's plate and its icon.
constexpr auto bareCards = R"(
import QtQuick
@IMPORTS@
Window {
    width: 1100
    height: 860
    visible: true
    color: "#0d0b1f"
    @UNDER@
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
    Item {
        x: 240
        width: parent.width - 240
        height: parent.height
        @BACKDROP@
        ListView {
            objectName: "bareList"
            anchors.fill: parent
            model: 2000
            spacing: 16
            reuseItems: true
            cacheBuffer: 600
            delegate: Item {
                required property int index
                width: ListView.view.width
                height: 122
                Item {
                    x: 28
                    width: parent.width - 56
                    height: parent.height
                    @PLATE@
                    @ICON@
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
}
)";

// Plain: a gradient behind, each card a translucent rounded rectangle with a hairline and a disc.
constexpr auto plainLook = std::array{
    std::pair{"@IMPORTS@", ""},
    std::pair{"@UNDER@", R"(Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: "#1d1640" }
            GradientStop { position: 1; color: "#0d0b1f" }
        }
    })"},
    std::pair{"@BACKDROP@", ""},
    std::pair{"@PLATE@", R"(Rectangle {
                        anchors.fill: parent
                        radius: 20
                        color: Qt.rgba(1, 1, 1, 0.06)
                        border.width: 1
                        border.color: Qt.rgba(1, 1, 1, 0.12)
                    })"},
    std::pair{"@ICON@",
              R"(Rectangle { x: 20; y: 20; width: 46; height: 46; radius: 23; color: Qt.rgba(0.55, 0.45, 1, 0.35) })"},
};

// The glass look as cheap as the kit draws it: the mode's backdrop, the cards' plates with their
// shadow and outline lying on it, and glass icons.
constexpr auto glassLook = std::array{
    std::pair{"@IMPORTS@", "import Sentora.Kit"},
    std::pair{"@UNDER@", ""},
    std::pair{"@BACKDROP@", "Backdrop { anchors.fill: parent }"},
    std::pair{"@PLATE@", "GlassSurface { anchors.fill: parent; radius: 20; overBackdrop: true }"},
    std::pair{"@ICON@", R"(GlassIcon { x: 20; y: 20; symbol: "questionmark.app"; size: 46; tint: "#a78bfa" })"},
};

template <std::size_t marks>
void scrollBareCards(benchmark::State& state, const std::array<std::pair<const char*, const char*>, marks>& look) {
    QString source = QString::fromUtf8(bareCards);
    for (const auto& [mark, text] : look) source.replace(QString::fromLatin1(mark), QString::fromUtf8(text));
    scrollBareList(state, source);
}

void BM_SuggestionsScrollFloor(benchmark::State& state) { scrollBareCards(state, plainLook); }
BENCHMARK(BM_SuggestionsScrollFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SuggestionsScrollGlassFloor(benchmark::State& state) { scrollBareCards(state, glassLook); }
BENCHMARK(BM_SuggestionsScrollGlassFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
