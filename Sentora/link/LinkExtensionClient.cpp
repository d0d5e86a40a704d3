#include "link/LinkExtensionClient.h"

#include <spdlog/spdlog.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "LinkAddress.h"
#include "LinkConnection.h"
#include "Log.h"
#include "flow/FlowEvent.h"
#include "json/JSON.h"
#include "link/FilterClientProtocol.h"
#include "link/FilterServiceProtocol.h"
#include "link/TolvaIDs.h"
#include "prompts/PromptAnswer.h"
#include "prompts/PromptRequest.h"
#include "rules/Rule.h"
#include "settings/FilterSettings.h"

namespace sentora {

using tolva::FilterClientProtocol;
using tolva::FilterServiceProtocol;
using tolva::platform::LinkConnection;
using tolva::platform::LinkError;

namespace {

auto log() { return tolva::platform::logger("ext-client"); }

// Runs `work` on the GUI thread. Only the GUI thread ever holds the client's state strongly,
// so it ends there too.
template <class Work>
void onGuiThread(Work work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

}  // namespace

// The client's state, on the GUI thread; the connection's thread reaches it only weakly,
// through work posted to the GUI thread.
struct LinkExtensionClient::Core : std::enable_shared_from_this<Core> {
    Core(LinkExtensionClient& client, Configuration linkConfiguration, Scheduler& linkScheduler)
        : owner(client), configuration(std::move(linkConfiguration)), scheduler(linkScheduler) {}

    void connect();
    void lost(const std::shared_ptr<LinkConnection>& which);
    void registered(const std::shared_ptr<LinkConnection>& which, bool healthy);
    void setState(LinkState next);
    void send(std::string_view method, tolva::JSON::Bytes payload);

    LinkExtensionClient& owner;
    Configuration configuration;
    Scheduler& scheduler;
    std::shared_ptr<LinkConnection> connection;
    LinkState state;
    ScheduledTask reconnect;
};

// What the filter calls on this end, moved to the GUI thread.
class LinkExtensionClient::Inbox final : public FilterClientProtocol {
public:
    explicit Inbox(std::weak_ptr<LinkExtensionClient::Core> core) : core_(std::move(core)) {}

    void flowEvents(Bytes payload) override {
        auto events = tolva::JSON::decode<std::vector<tolva::FlowEvent>>(payload);
        if (!events) {
            log()->error("flow events that do not decode ({} bytes) dropped", payload.size());
            return;
        }
        onGuiThread([core = core_, events = std::move(*events)]() mutable {
            auto client = core.lock();
            if (client && client->owner.onEvents) client->owner.onEvents(std::move(events));
        });
    }

    void ask(Bytes payload, Reply<Bytes> reply) override {
        auto request = tolva::JSON::decode<tolva::PromptRequest>(payload);
        // Dropping the reply answers the filter with an error: it then applies its default.
        if (!request) {
            log()->error("a prompt request that does not decode ({} bytes) goes unanswered", payload.size());
            return;
        }
        auto shared = std::make_shared<Reply<Bytes>>(std::move(reply));
        onGuiThread([core = core_, request = std::move(*request), shared] {
            auto client = core.lock();
            if (!client || !client->owner.onAsk) return;
            client->owner.onAsk(request, [shared](const tolva::PromptAnswer& answer) {
                if (*shared) std::exchange(*shared, nullptr)(tolva::JSON::encode(answer));
            });
        });
    }

private:
    std::weak_ptr<LinkExtensionClient::Core> core_;
};

std::filesystem::path LinkExtensionClient::defaultSocketPath() {
    auto path = tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService());
    return path ? *path : std::filesystem::path();
}

LinkExtensionClient::LinkExtensionClient(Configuration configuration, Scheduler& scheduler)
    : core_(std::make_shared<Core>(*this, std::move(configuration), scheduler)) {}

LinkExtensionClient::~LinkExtensionClient() {
    core_->reconnect.cancel();
    if (core_->connection) core_->connection->invalidate();
}

LinkState LinkExtensionClient::state() const { return core_->state; }

void LinkExtensionClient::connect() { core_->connect(); }

void LinkExtensionClient::Core::connect() {
    if (connection) return;
    reconnect.cancel();
    auto opened = LinkConnection::toSocket(configuration.socketPath);
    opened->setPeerRequirement(configuration.filter);
    std::weak_ptr<Core> weak = weak_from_this();
    FilterClientProtocol::exportObject(*opened, std::make_shared<Inbox>(weak));
    std::weak_ptr<LinkConnection> weakConnection = opened;
    opened->setInvalidationHandler([weak, weakConnection] {
        onGuiThread([weak, weakConnection] {
            if (auto core = weak.lock()) core->lost(weakConnection.lock());
        });
    });
    connection = opened;
    opened->resume();
    FilterServiceProtocol::Proxy(opened, [](const LinkError& error) {
        log()->debug("registration failed: {}", error.message);
    }).registerWithReply([weak, weakConnection](bool healthy) {
        onGuiThread([weak, weakConnection, healthy] {
            if (auto core = weak.lock()) core->registered(weakConnection.lock(), healthy);
        });
    });
}

void LinkExtensionClient::Core::registered(const std::shared_ptr<LinkConnection>& which, bool healthy) {
    if (!which || which != connection) return;
    setState(LinkState::connectedWith(healthy));
    if (owner.onRegistered) owner.onRegistered();
}

void LinkExtensionClient::Core::lost(const std::shared_ptr<LinkConnection>& which) {
    // A connection that already ended may be gone by now; anything else is an older one.
    if (which && which != connection) return;
    connection.reset();
    setState(LinkState::disconnected());
    std::weak_ptr<Core> weak = weak_from_this();
    reconnect = scheduler.after(configuration.reconnectDelay, [weak] {
        if (auto core = weak.lock()) core->connect();
    });
}

void LinkExtensionClient::Core::setState(LinkState next) {
    if (state == next) return;
    state = next;
    if (owner.onState) owner.onState(state);
}

void LinkExtensionClient::Core::send(std::string_view method, tolva::JSON::Bytes payload) {
    if (!connection || !state.connected) return;
    if (auto sent = connection->send(std::string(method), std::move(payload)); !sent) {
        log()->error("{} not sent: {}", method, sent.error().message);
    }
}

void LinkExtensionClient::sendRules(std::span<const tolva::Rule> rules) {
    core_->send(FilterServiceProtocol::rulesDidChangeMethod,
                tolva::JSON::encode(std::vector<tolva::Rule>(rules.begin(), rules.end())));
}

void LinkExtensionClient::sendSettings(const tolva::FilterSettings& settings) {
    core_->send(FilterServiceProtocol::settingsDidChangeMethod, tolva::JSON::encode(settings));
}

void LinkExtensionClient::sendShields(std::vector<std::uint8_t> shieldFile) {
    core_->send(FilterServiceProtocol::shieldsDidChangeMethod, std::move(shieldFile));
}

}  // namespace sentora
