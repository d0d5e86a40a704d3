#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LinkConnection.h"
#include "LinkListener.h"
#include "link/FilterClientProtocol.h"
#include "link/FilterServiceProtocol.h"
#include "support/LinkTestSupport.h"

namespace sentora {

// The filter's end of the link, in this process: it serves the filter's protocol to clients
// running this program, answers each registration with `healthy` (or keeps the answer while
// `holdRegistrations` is set), records every push and saved configuration as "<method>
// <payload>", and sends events and asks to the client that connected last. Configuration asks
// get `configuration`; saves get `saveReply` (empty: saved).
class FakeFilterServer {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Answer = std::expected<Bytes, tolva::platform::LinkError>;

    explicit FakeFilterServer(const std::filesystem::path& socket) : listener_(socket) {
        listener_.setAcceptHandler([this](const std::shared_ptr<tolva::platform::LinkConnection>& connection) {
            connection->setPeerRequirement(tolva::testing::requirementFor(tolva::testing::thisProgram()));
            tolva::FilterServiceProtocol::exportObject(*connection, std::make_shared<Service>(*this));
            connection->setInvalidationHandler([this] { gone.append(true); });
            connections.append(connection);
            return true;
        });
        EXPECT_TRUE(listener_.resume());
    }
    // Ends every connection and waits until none can call back into this server.
    ~FakeFilterServer() {
        listener_.invalidate();
        const auto accepted = connections.values();
        for (const auto& connection : accepted) connection->invalidate();
        gone.waitFor(accepted.size());
    }

    std::shared_ptr<tolva::platform::LinkConnection> latest() const {
        const auto all = connections.values();
        return all.empty() ? nullptr : all.back();
    }
    void sendEvents(Bytes payload) const {
        latest()->send(std::string(tolva::FilterClientProtocol::flowEventsMethod), std::move(payload));
    }
    void sendEventsLost(std::string_view count) const {
        latest()->send(std::string(tolva::FilterClientProtocol::eventsLostMethod), Bytes(count.begin(), count.end()));
    }
    // Asks the latest client; the answer (or the error that ended the call) arrives in the result.
    std::shared_ptr<tolva::testing::Awaited<Answer>> ask(Bytes request) const {
        auto answer = std::make_shared<tolva::testing::Awaited<Answer>>();
        latest()->call(std::string(tolva::FilterClientProtocol::askMethod), std::move(request),
                       [answer](Answer result) { answer->set(std::move(result)); });
        return answer;
    }
    // Answers the registrations held so far.
    void answerHeld(bool flag) {
        for (auto& reply : held_.values()) (*reply)(flag);
    }

    std::atomic<bool> healthy = true;
    std::string configuration = "{}";
    std::string saveReply;
    std::string status = "{\"attributionGaps\":[]}";
    std::atomic<bool> holdRegistrations = false;
    tolva::testing::Collected<std::string> pushes;
    tolva::testing::Collected<std::shared_ptr<tolva::platform::LinkConnection>> connections;
    tolva::testing::Collected<bool> gone;

private:
    using FlagReply = tolva::FilterServiceProtocol::Reply<bool>;

    class Service final : public tolva::FilterServiceProtocol {
    public:
        explicit Service(FakeFilterServer& server) : server_(server) {}
        void registerWithReply(Reply<bool> reply) override {
            server_.pushes.append("registerWithReply:");
            if (server_.holdRegistrations) return server_.held_.append(std::make_shared<FlagReply>(std::move(reply)));
            reply(server_.healthy);
        }
        void rulesDidChange(Bytes rules) override { record(rulesDidChangeMethod, rules); }
        void settingsDidChange(Bytes settings) override { record(settingsDidChangeMethod, settings); }
        void setDefaultAction(bool) override {}
        void snapshotWithReply(Reply<Bytes> reply) override { reply({}); }
        void shieldsDidChange(Bytes shieldFile) override { record(shieldsDidChangeMethod, shieldFile); }
        void filterConfigurationWithReply(Reply<Bytes> reply) override {
            reply(tolva::testing::bytes(server_.configuration));
        }
        void saveFilterConfiguration(Bytes configuration, Reply<Bytes> reply) override {
            record(saveFilterConfigurationMethod, configuration);
            reply(tolva::testing::bytes(server_.saveReply));
        }
        void statusWithReply(Reply<Bytes> reply) override { reply(tolva::testing::bytes(server_.status)); }

    private:
        void record(std::string_view method, const Bytes& payload) {
            server_.pushes.append(std::string(method) + " " + tolva::testing::text(payload));
        }
        FakeFilterServer& server_;
    };

    tolva::testing::Collected<std::shared_ptr<FlagReply>> held_;
    tolva::platform::LinkListener listener_;
};

}  // namespace sentora
