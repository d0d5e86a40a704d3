#include "link/LinkExtensionClient.h"

#include <spdlog/spdlog.h>

#include <charconv>
#include <mutex>

#include "LinkAddress.h"
#include "LinkConnection.h"
#include "Log.h"
#include "flow/FlowEvent.h"
#include "json/JSON.h"
#include "link/EventInbox.h"
#include "link/FilterClientProtocol.h"
#include "link/FilterServiceProtocol.h"
#include "link/FilterStatus.h"
#include "link/TolvaIDs.h"
#include "prompts/PromptAnswer.h"
#include "prompts/PromptRequest.h"
#include "rules/Rule.h"
#include "scheduling/GuiQueue.h"
#include "scheduling/Scheduler.h"
#include "settings/FilterSettings.h"

namespace sentora {

using tolva::FilterClientProtocol;
using tolva::FilterServiceProtocol;
using tolva::platform::LinkConnection;
using tolva::platform::LinkError;

namespace {

auto log() { return tolva::platform::logger("ext-client"); }

// The answer owed for one ask: given at most once, from any thread. Never given, it answers the
// filter with an error when the last holder lets go, and the filter applies its own default.
class ReplyOnce {
public:
    explicit ReplyOnce(FilterClientProtocol::Reply<FilterClientProtocol::Bytes> reply) : reply_(std::move(reply)) {}

    void answer(const tolva::PromptAnswer& answer) {
        FilterClientProtocol::Reply<FilterClientProtocol::Bytes> reply;
        {
            std::lock_guard lock(mutex_);
            reply = std::move(reply_);
            reply_ = nullptr;
        }
        if (reply) reply(tolva::JSON::encode(answer));
    }

private:
    std::mutex mutex_;
    FilterClientProtocol::Reply<FilterClientProtocol::Bytes> reply_;
};

}  // namespace

// The client's state, on the GUI thread. The link's thread reaches it only weakly, through work
// posted to the GUI thread, and shares with it the inbox alone.
struct LinkExtensionClient::Core : std::enable_shared_from_this<Core> {
    Core(LinkExtensionClient& client, Configuration linkConfiguration, Scheduler& linkScheduler,
         std::shared_ptr<GuiQueue> guiQueue)
        : owner(client),
          configuration(std::move(linkConfiguration)),
          scheduler(linkScheduler),
          gui(std::move(guiQueue)),
          inbox(std::make_shared<EventInbox>(configuration.maxWaitingBatches)) {}

    void connect();
    void dropped(std::uint64_t number);
    void registered(std::uint64_t number, bool healthy);
    void askStatus(std::uint64_t number);
    void deliverEvents();
    void setState(LinkState next);
    void send(std::string_view method, tolva::JSON::Bytes payload);
    // Posts `work` for the core to the GUI thread; it does nothing once the core is gone.
    template <class Work>
    static void post(const std::weak_ptr<Core>& weak, GuiQueue& gui, Work work) {
        gui.post([weak, work = std::move(work)]() mutable {
            if (auto core = weak.lock()) work(*core);
        });
    }

    LinkExtensionClient& owner;
    const Configuration configuration;
    Scheduler& scheduler;
    const std::shared_ptr<GuiQueue> gui;
    const std::shared_ptr<EventInbox> inbox;
    std::shared_ptr<LinkConnection> connection;
    // Numbers each connection, so that a late signal of an older one changes nothing.
    std::uint64_t generation = 0;
    std::uint64_t droppedTold = 0;  // the inbox's dropped events told to the owner
    LinkState state;
    ScheduledTask reconnect;
};

// What the filter calls on this end: decoded here, on the link's thread, and moved to the GUI
// thread.
class LinkExtensionClient::Inbox final : public FilterClientProtocol {
public:
    Inbox(std::weak_ptr<Core> core, std::shared_ptr<GuiQueue> gui, std::shared_ptr<EventInbox> events)
        : core_(std::move(core)), gui_(std::move(gui)), events_(std::move(events)) {}

    void flowEvents(Bytes payload) override {
        auto events = tolva::JSON::decode<std::vector<tolva::FlowEvent>>(payload);
        if (!events) {
            log()->debug("flow events that do not decode ({} bytes) dropped", payload.size());
            return;
        }
        if (events_->put(std::move(*events))) Core::post(core_, *gui_, [](Core& core) { core.deliverEvents(); });
    }

    void eventsLost(Bytes payload) override {
        std::uint64_t count = 0;
        const auto* first = reinterpret_cast<const char*>(payload.data());
        const auto* last = first + payload.size();
        if (const auto [end, error] = std::from_chars(first, last, count); error != std::errc() || end != last) {
            log()->debug("a count of lost events that does not decode ({} bytes) dropped", payload.size());
            return;
        }
        Core::post(core_, *gui_, [count](Core& core) {
            if (core.owner.onEventsLost) core.owner.onEventsLost(count);
        });
    }

    void ask(Bytes payload, Reply<Bytes> reply) override {
        // A request that does not decode, or that nobody takes, is left unanswered: the filter
        // then gets an error and applies its own default action.
        auto request = tolva::JSON::decode<tolva::PromptRequest>(payload);
        if (!request) {
            log()->error("a prompt request that does not decode ({} bytes) goes unanswered", payload.size());
            return;
        }
        auto once = std::make_shared<ReplyOnce>(std::move(reply));
        Core::post(core_, *gui_, [request = std::move(*request), once](Core& core) {
            if (!core.owner.onAsk) return;
            core.owner.onAsk(request, [once](const tolva::PromptAnswer& answer) { once->answer(answer); });
        });
    }

private:
    std::weak_ptr<Core> core_;
    std::shared_ptr<GuiQueue> gui_;
    std::shared_ptr<EventInbox> events_;
};

std::filesystem::path LinkExtensionClient::defaultSocketPath() {
    auto path = tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService());
    return path ? *path : std::filesystem::path();
}

LinkExtensionClient::LinkExtensionClient(Configuration configuration, Scheduler& scheduler,
                                         std::shared_ptr<GuiQueue> gui)
    : core_(std::make_shared<Core>(*this, std::move(configuration), scheduler, std::move(gui))) {}

LinkExtensionClient::~LinkExtensionClient() {
    core_->reconnect.cancel();
    if (core_->connection) core_->connection->invalidate();
}

LinkState LinkExtensionClient::state() const { return core_->state; }

bool LinkExtensionClient::hasConnection() const { return core_->connection != nullptr; }

std::uint64_t LinkExtensionClient::droppedEvents() const { return core_->inbox->droppedEvents(); }

void LinkExtensionClient::connect() { core_->connect(); }

void LinkExtensionClient::Core::connect() {
    if (connection) return;
    reconnect.cancel();
    log()->info("connecting to {}", configuration.socketPath.string());
    const auto number = ++generation;
    const std::weak_ptr<Core> weak = weak_from_this();
    auto opened = LinkConnection::toSocket(configuration.socketPath);
    opened->setPeerRequirement(configuration.filter);
    FilterClientProtocol::exportObject(*opened, std::make_shared<Inbox>(weak, gui, inbox));
    opened->setInvalidationHandler(
        [weak, gui = gui, number] { post(weak, *gui, [number](Core& core) { core.dropped(number); }); });
    connection = opened;
    opened->resume();
    FilterServiceProtocol::Proxy(opened, [weak, gui = gui, number](const LinkError& error) {
        log()->debug("register failed: {}", error.message);
        post(weak, *gui, [number](Core& core) { core.dropped(number); });
    }).registerWithReply([weak, gui = gui, number](bool healthy) {
        post(weak, *gui, [number, healthy](Core& core) { core.registered(number, healthy); });
    });
}

void LinkExtensionClient::Core::registered(std::uint64_t number, bool healthy) {
    // A reply that crossed the loss of its connection: the next connection registers anew.
    if (number != generation || !connection) return;
    log()->info("registered with filter (healthy: {})", healthy);
    setState(LinkState::connectedWith(healthy));
    if (owner.onRegistered) owner.onRegistered();
    askStatus(number);
}

// A status that does not come, or does not decode, changes nothing shown.
void LinkExtensionClient::Core::askStatus(std::uint64_t number) {
    const std::weak_ptr<Core> weak = weak_from_this();
    FilterServiceProtocol::Proxy(connection, [](const LinkError& error) {
        log()->debug("no status from the filter: {}", error.message);
    }).statusWithReply([weak, gui = gui, number](FilterServiceProtocol::Bytes payload) {
        auto status = tolva::JSON::decode<tolva::FilterStatus>(payload);
        if (!status) return log()->error("a filter status that does not decode ({} bytes)", payload.size());
        post(weak, *gui, [number, status = std::move(*status)](Core& core) {
            if (number == core.generation && core.owner.onStatus) core.owner.onStatus(status);
        });
    });
}

void LinkExtensionClient::Core::dropped(std::uint64_t number) {
    if (number != generation) return;
    // One loss may be signalled more than once (the registration's error and the end of the
    // connection): the later signals find no connection and only restart the wait.
    if (connection) {
        connection->invalidate();
        connection.reset();
    }
    setState(LinkState::disconnected());
    reconnect.cancel();
    const std::weak_ptr<Core> weak = weak_from_this();
    reconnect = scheduler.after(configuration.reconnectDelay, [weak] {
        if (auto core = weak.lock()) core->connect();
    });
}

void LinkExtensionClient::Core::deliverEvents() {
    for (auto& batch : inbox->takeAll()) {
        if (owner.onEvents) owner.onEvents(std::move(batch));
    }
    // Batches that gave way to newer ones while this thread was busy.
    const auto dropped = inbox->droppedEvents();
    if (dropped > droppedTold && owner.onEventsLost) owner.onEventsLost(dropped - droppedTold);
    droppedTold = dropped;
}

void LinkExtensionClient::Core::setState(LinkState next) {
    if (state == next) return;
    state = next;
    if (owner.onState) owner.onState(state);
}

void LinkExtensionClient::Core::send(std::string_view method, tolva::JSON::Bytes payload) {
    // Nothing is kept for later: the next registration makes the owner send everything again.
    if (!connection) return;
    if (auto sent = connection->send(std::string(method), std::move(payload)); !sent) {
        log()->debug("{} not sent: {}", method, sent.error().message);
    }
}

void LinkExtensionClient::sendRules(std::span<const tolva::Rule> rules) {
    core_->send(FilterServiceProtocol::rulesDidChangeMethod,
                tolva::JSON::encode(std::vector<tolva::Rule>(rules.begin(), rules.end())));
}

void LinkExtensionClient::sendSettings(const tolva::FilterSettings& settings) {
    core_->send(FilterServiceProtocol::settingsDidChangeMethod, tolva::JSON::encode(settings));
}

void LinkExtensionClient::sendEncodedSettings(std::vector<std::uint8_t> payload) {
    core_->send(FilterServiceProtocol::settingsDidChangeMethod, std::move(payload));
}

void LinkExtensionClient::sendShields(std::vector<std::uint8_t> shieldFile) {
    core_->send(FilterServiceProtocol::shieldsDidChangeMethod, std::move(shieldFile));
}

}  // namespace sentora
