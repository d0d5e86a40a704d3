/*
 * Turns short event descriptions into flow events and holds a connection store with what it
 * depends on, so a test can ingest, tick and read. A spec becomes an event through flowEvent, the
 * fixture hands the events to the store as one batch, and tick moves the clock and the store on
 * together. flowEvent and keyOf also work without a fixture.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "menubar/MenuTracking.h"
#include "scheduling/ManualScheduler.h"
#include "support/FakeReverseResolver.h"

namespace sentora {

// One flow event, described by what a test cares about.
struct EventSpec {
    // Tests name these fields in designated initializers, which C++ takes only in declaration
    // order, so moving a field can break them.
    tolva::FlowEvent::Kind kind = tolva::FlowEvent::Kind::opened;
    // A new id for each spec that sets none; events meant for one flow must be given the same id.
    tolva::UUID flow = tolva::UUID::random();
    std::string app = "curl";  // the signing identifier; the app key is "system:" and it
    std::optional<std::string> team;
    std::optional<std::string> host;
    std::optional<std::string> resolved;
    std::string ip = "93.184.216.34";
    std::uint16_t port = 443;
    std::uint64_t in = 0;
    std::uint64_t out = 0;
    std::optional<tolva::Action> verdict;
    std::optional<tolva::UUID> rule;
    tolva::Direction direction = tolva::Direction::outbound;
    bool platform = false;
    // Does not follow the fixture's clock, however far that has ticked.
    double at = 1'700'000'000.0;
    std::optional<tolva::InspectionNote> note;
};

inline tolva::FlowEvent flowEvent(const EventSpec& spec) {
    tolva::FlowEvent event;
    event.id = spec.flow;
    event.kind = spec.kind;
    event.timestamp = tolva::Date{spec.at};
    event.app.signingID = spec.app;
    event.app.teamID = spec.team;
    event.app.path = "/usr/bin/" + spec.app;
    event.app.isPlatformBinary = spec.platform;
    event.remoteHost = spec.host;
    event.resolvedHost = spec.resolved;
    event.remoteIP = spec.ip;
    event.remotePort = spec.port;
    event.direction = spec.direction;
    event.bytesIn = spec.in;
    event.bytesOut = spec.out;
    event.verdict = spec.verdict;
    event.matchedRuleID = spec.rule;
    event.inspection = spec.note;
    return event;
}

// A store on a manual clock, with a table of locations and look-ups the test answers.
struct StoreFixture {
    explicit StoreFixture(tolva::FakeGeoResolver::Table places = {}) : geo(std::move(places)) {}

    void ingest(std::initializer_list<EventSpec> specs) {
        std::vector<tolva::FlowEvent> batch;
        for (const auto& spec : specs) batch.push_back(flowEvent(spec));
        store.ingest(batch);
    }
    // Ticks `count` times, a second apart.
    void tick(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The clock moves first so that the store is ticked with the new time, and by one
            // second at a time because each tickSecond adds one rate sample.
            scheduler.advance(1);
            store.tickSecond(scheduler.now());
        }
    }
    const HostSummary& only() const {
        EXPECT_EQ(store.hosts().size(), 1u);
        return store.hosts().front();
    }

    ManualScheduler scheduler;
    MenuTracking menuTracking;
    tolva::FakeGeoResolver geo;
    tolva::Categorizer categorizer;  // no tables: only the built-in word and port rules
    std::vector<FakeReverseResolver::Pending> lookups;
    // Declared last because members are built in this order and the store is made from those
    // above; they also outlive it.
    ConnectionStore store{{geo, categorizer, scheduler, menuTracking}, std::make_unique<FakeReverseResolver>(lookups)};
};

inline HostKey keyOf(std::string remote, std::string app = "curl") { return {"system:" + app, std::move(remote)}; }

}  // namespace sentora
