// The floor under the figures with 100,000 events: a bare Qt Quick window of the main window's
// size, under the same renderer, listing destinations as the Activity page does, fed the same
// burst and keeping of it only what the pages show. Per destination: its app, name, address,
// port, bytes both ways, flows, blocks, last time seen and country; per open flow its byte
// totals, against which the next report's growth is counted; the latest 10,000 events as small
// records that name their destination. Run it beside BM_ResidentWith100000Events, each in a
// process of its own (scripts/app-figures does).

#include <benchmark/benchmark.h>

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <array>
#include <memory>
#include <unordered_map>

#include "BenchShell.h"
#include "EventBurst.h"

namespace sentora {
namespace {

struct FloorDestination {
    std::uint32_t app = 0;  // into the distinct app keys
    std::uint16_t port = 0;
    std::array<char, 2> country{'U', 'S'};
    std::string host;
    std::string ip;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    double lastSeen = 0;
    std::uint32_t flows = 0;
    std::uint32_t blocked = 0;
};

struct FloorFlow {
    std::uint64_t in = 0;
    std::uint64_t out = 0;
    std::uint32_t destination = 0;
};

struct FloorEvent {
    tolva::UUID flow;
    double at = 0;
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    std::uint32_t destination = 0;
    tolva::FlowEvent::Kind kind = tolva::FlowEvent::Kind::opened;
};

// The destinations as a list model, with the texts a row shows.
class FloorRows : public QAbstractListModel {
public:
    enum Role { titleRole = Qt::UserRole + 1, appRole, bytesRole, countryRole };

    void take(std::span<const tolva::FlowEvent> events) {
        const auto before = destinations_.size();
        for (const auto& event : events) add(event);
        if (destinations_.size() == before) return;
        beginInsertRows({}, static_cast<int>(before), static_cast<int>(destinations_.size() - 1));
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(destinations_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const auto& row = destinations_.at(static_cast<std::size_t>(index.row()));
        switch (role) {
            case titleRole: return QString::fromStdString(row.host);
            case appRole: return QString::fromStdString(apps_[row.app]);
            case bytesRole: return QString::number(row.bytesIn + row.bytesOut);
            case countryRole: return QString::fromLatin1(row.country.data(), 2);
            default: return {};
        }
    }
    QHash<int, QByteArray> roleNames() const override {
        return {{titleRole, "title"}, {appRole, "app"}, {bytesRole, "bytes"}, {countryRole, "country"}};
    }

private:
    void add(const tolva::FlowEvent& event) {
        const auto appKey = event.app.appKey(keyBuffer_);
        auto [app, newApp] = appIndex_.try_emplace(std::string(appKey), static_cast<std::uint32_t>(apps_.size()));
        if (newApp) apps_.emplace_back(appKey);
        const auto& host = event.remoteHost ? *event.remoteHost : event.remoteIP;
        key_.assign(appKey).append("\n").append(host);
        auto [found, isNew] = index_.try_emplace(key_, static_cast<std::uint32_t>(destinations_.size()));
        if (isNew) {
            destinations_.push_back({.app = app->second, .port = event.remotePort, .host = host, .ip = event.remoteIP});
        }
        auto& destination = destinations_[found->second];
        destination.lastSeen = event.timestamp.secondsSince1970;
        auto& flow = flows_[event.id];
        flow.destination = found->second;
        if (event.kind == tolva::FlowEvent::Kind::opened) ++destination.flows;
        if (event.kind == tolva::FlowEvent::Kind::blocked) ++destination.blocked;
        destination.bytesIn += event.bytesIn > flow.in ? event.bytesIn - flow.in : 0;
        destination.bytesOut += event.bytesOut > flow.out ? event.bytesOut - flow.out : 0;
        flow.in = std::max(flow.in, event.bytesIn);
        flow.out = std::max(flow.out, event.bytesOut);
        const FloorEvent recent{
            event.id, event.timestamp.secondsSince1970, event.bytesIn, event.bytesOut, found->second, event.kind};
        if (recent_.size() < recentLimit) {
            if (recent_.empty()) recent_.reserve(recentLimit);
            recent_.push_back(recent);
        } else {
            recent_[nextRecent_] = recent;
            nextRecent_ = (nextRecent_ + 1) % recentLimit;
        }
    }

    static constexpr std::size_t recentLimit = 10'000;
    std::vector<std::string> apps_;
    std::unordered_map<std::string, std::uint32_t> appIndex_;
    std::vector<FloorDestination> destinations_;
    std::unordered_map<std::string, std::uint32_t> index_;
    std::unordered_map<tolva::UUID, FloorFlow> flows_;
    std::vector<FloorEvent> recent_;
    std::size_t nextRecent_ = 0;
    tolva::AppIdentity::KeyBuffer keyBuffer_;
    std::string key_;
};

constexpr const char* floorWindow = R"(
import QtQuick
Window {
    width: 1100; height: 860; visible: true; color: "#141019"
    ListView {
        anchors.fill: parent; anchors.margins: 20
        model: rows
        delegate: Rectangle {
            required property string title
            required property string app
            required property string bytes
            required property string country
            width: ListView.view.width; height: 44; radius: 8; color: Qt.rgba(1, 1, 1, 0.06)
            Row {
                x: 12; anchors.verticalCenter: parent.verticalCenter; spacing: 16
                Text { text: title; color: "white"; font.pixelSize: 14; width: 360 }
                Text { text: app; color: "#cfc6e0"; font.pixelSize: 13; width: 260 }
                Text { text: country; color: "#cfc6e0"; font.pixelSize: 13; width: 60 }
                Text { text: bytes; color: "white"; font.pixelSize: 13 }
            }
        }
    }
}
)";

void BM_ResidentFloorWith100000Events(benchmark::State& state) {
    for (auto _ : state) {
        FloorRows rows;
        QQmlEngine engine;
        engine.rootContext()->setContextProperty("rows", &rows);
        QQmlComponent component(&engine);
        component.setData(floorWindow, QUrl());
        std::unique_ptr<QObject> made(component.create());
        auto* window = qobject_cast<QQuickWindow*>(made.get());
        if (!window) return state.SkipWithError("the floor's window was not made");
        waitForFrame(*window);
        QCoreApplication::processEvents();
        window->requestUpdate();
        waitForFrame(*window);
        burst::recordFigures(state, burst::atRest);
        std::vector<tolva::UUID> flows;
        for (std::size_t first = 0; first < burst::totalEvents; first += burst::batchSize) {
            rows.take(burst::batchAt(first, burst::batchSize, flows));
            QCoreApplication::processEvents();
        }
        window->requestUpdate();
        waitForFrame(*window);
        burst::recordFigures(state, burst::afterBurst);
        state.counters["destinations"] = rows.rowCount();
    }
}
BENCHMARK(BM_ResidentFloorWith100000Events)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
