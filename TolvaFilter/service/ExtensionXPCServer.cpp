/*
 * Runs the listener as a loop on the queue: start(attempt) opens the socket and connects to it,
 * and checkProbe either settles or schedules the next attempt. The listener's thread enters
 * through accept, which either marks the probe as seen or gives the connection a FilterService
 * that calls back into registerClient. From then on sendFlowEvents and ask work on a copy of the
 * registered client taken under the mutex. That client and its process record are set and cleared
 * together under the same lock. Callbacks hold the server weakly, so a queued one does nothing
 * once the server is gone.
 */
#include "service/ExtensionXPCServer.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "Log.h"
#include "json/JSON.h"
#include "link/FilterClientProtocol.h"
#include "link/FilterServiceProtocol.h"
#include "service/FilterService.h"
#include "service/OnceFlag.h"

namespace tolva {

using platform::LinkConnection;

// Grows by two seconds per attempt up to a ceiling: attempt 0 waits 2 s, attempt 1 waits 4 s, and
// from attempt 14 on it stays at 30 s.
double ExtensionXPCServer::retryDelay(int attempt) { return std::min(2.0 * (attempt + 1), 30.0); }

// The constructor is private, which rules out std::make_shared. The object must be owned by a
// shared_ptr because the callbacks rely on weak_from_this, which would otherwise be empty and turn
// start into a no-op.
std::shared_ptr<ExtensionXPCServer> ExtensionXPCServer::make(std::weak_ptr<FilterServiceDelegate> delegate,
                                                             SerialQueue& queue, Configuration configuration) {
    return std::shared_ptr<ExtensionXPCServer>(
        new ExtensionXPCServer(std::move(delegate), queue, std::move(configuration)));
}

ExtensionXPCServer::ExtensionXPCServer(std::weak_ptr<FilterServiceDelegate> delegate, SerialQueue& queue,
                                       Configuration configuration)
    : configuration_(std::move(configuration)),
      log_(platform::logger("filter-xpc")),
      delegate_(std::move(delegate)),
      queue_(queue) {}

void ExtensionXPCServer::start() {
    queue_.async([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->start(0);
    });
}

void ExtensionXPCServer::start(int attempt) {
    // A retry queued before stop can still run after it; without this check it would open the
    // socket again.
    if (stopped_) return;
    // The previous attempt's listener is ended before a new one is made for the same socket path.
    if (listener_) listener_->invalidate();
    listener_ = std::make_unique<platform::LinkListener>(configuration_.socketPath);
    listener_->setAcceptHandler([weak = weak_from_this()](const std::shared_ptr<LinkConnection>& connection) {
        auto self = weak.lock();
        return self && self->accept(connection);
    });
    {
        // Cleared before the new listener resumes, so that an answer seen in an earlier attempt
        // cannot count for this one. The lock is needed because accept sets the flag on another
        // thread.
        std::lock_guard lock(mutex_);
        probeAnswered_ = false;
    }
    // A failure here does not return early: the probe then goes unanswered and checkProbe
    // schedules the retry, so there is a single retry path.
    if (auto listening = listener_->resume(); !listening) {
        log_->error("cannot listen on {}: {}", configuration_.socketPath.string(), listening.error().message);
    }

    // The self-probe: this process connects to its own listener, which sees and refuses it.
    auto probe = LinkConnection::toSocket(configuration_.socketPath);
    probe->setPeerRequirement(configuration_.selfRequirement);
    probe->resume();
    // Both the error and the reply are ignored, because accept refuses this connection. The result
    // is read from probeAnswered_ instead; the call only gives the probe something to send.
    FilterServiceProtocol::Proxy(probe, [](const platform::LinkError&) {}).registerWithReply([](bool) {});
    // The lambda owns the probe, which keeps the connection alive until checkProbe ends it.
    queue_.asyncAfter(probeDelay, [weak = weak_from_this(), probe, attempt] {
        if (auto self = weak.lock()) self->checkProbe(probe, attempt);
    });
}

void ExtensionXPCServer::checkProbe(const std::shared_ptr<LinkConnection>& probe, int attempt) {
    probe->invalidate();
    if (stopped_) return;
    bool answered = false;
    {
        std::lock_guard lock(mutex_);
        answered = probeAnswered_;
    }
    if (answered) {
        log_->info("listener active on {} (attempt {})", configuration_.name, attempt + 1);
        return;
    }
    const double delay = retryDelay(attempt);
    log_->error("listener not reachable (attempt {}); retrying in {}s", attempt + 1, delay);
    queue_.asyncAfter(delay, [weak = weak_from_this(), attempt] {
        if (auto self = weak.lock()) self->start(attempt + 1);
    });
}

bool ExtensionXPCServer::accept(const std::shared_ptr<LinkConnection>& connection) {
    const auto peer = connection->peer();
    // The process id tells the probe from the application. It is tested before any requirement is
    // set or service exported, so the probe gets neither.
    if (peer && peer->pid == getpid()) {
        std::lock_guard lock(mutex_);
        probeAnswered_ = true;
        return false;
    }
    connection->setPeerRequirement(configuration_.applicationRequirement);
    FilterServiceProtocol::exportObject(*connection, std::make_shared<FilterService>(weak_from_this(), connection));
    // The handler holds the connection weakly, since a strong reference stored in the connection
    // itself would keep it alive for good.
    connection->setInvalidationHandler(
        [weakServer = weak_from_this(), weakConnection = std::weak_ptr<LinkConnection>(connection)] {
            auto server = weakServer.lock();
            auto ended = weakConnection.lock();
            if (server && ended) server->connectionInvalidated(ended);
        });
    return true;
}

void ExtensionXPCServer::stop() {
    // Waits for the queue, so no attempt or check is halfway through when the listener goes, and
    // later ones see stopped_.
    queue_.sync([this] {
        stopped_ = true;
        if (listener_) {
            listener_->invalidate();
            listener_.reset();
        }
    });
    std::shared_ptr<LinkConnection> registered;
    {
        std::lock_guard lock(mutex_);
        // Emptied before the connection is invalidated, so connectionInvalidated finds no match
        // and the provider is not told that the application left.
        registered = std::exchange(client_, nullptr);
        application_.reset();
    }
    if (registered) registered->invalidate();
}

std::optional<ExtensionXPCServer::ApplicationProcess> ExtensionXPCServer::applicationProcess(
    const LinkConnection& connection) {
    const auto peer = connection.peer();
    if (!peer || !peer->process) return std::nullopt;
    // The program the checked process runs; read while it is held, so its id names it throughout.
    const auto program = platform::FileIdentity::ofPath("/proc/" + std::to_string(peer->pid) + "/exe");
    // Liveness is checked after the read: a process still alive now also owned the id during the
    // read, so the file identity is its own and not that of a successor.
    if (!program || !peer->process->isAlive()) return std::nullopt;
    return ApplicationProcess{peer->pid, *peer->process, *program};
}

bool ExtensionXPCServer::registerClient(const std::shared_ptr<LinkConnection>& connection) {
    // May be empty when the peer is unknown or already gone. The connection is registered all the
    // same, but isRegisteredApplication then answers false for every process.
    auto application = applicationProcess(*connection);
    std::shared_ptr<LinkConnection> previous;
    {
        std::lock_guard lock(mutex_);
        previous = std::exchange(client_, connection);
        application_ = std::move(application);
    }
    // Done outside the lock, since the connection's end leads to connectionInvalidated, which
    // takes the same mutex. By then client_ is the new connection, so the old one's end is
    // ignored. A repeated registration of the same connection cuts nothing off.
    if (previous && previous != connection) previous->invalidate();
    const auto peer = connection->peer();
    log_->info("app registered (pid {})", peer ? peer->pid : 0);
    auto provider = delegate();
    return provider && provider->isHealthy();
}

void ExtensionXPCServer::connectionInvalidated(const std::shared_ptr<LinkConnection>& connection) {
    {
        std::lock_guard lock(mutex_);
        // Connections that never registered, or were replaced, end here without touching the
        // current application.
        if (!connection || client_ != connection) return;
        client_.reset();
        application_.reset();
    }
    log_->info("app disconnected");
    if (auto provider = delegate()) provider->appDisconnected();
}

std::shared_ptr<LinkConnection> ExtensionXPCServer::client() const {
    std::lock_guard lock(mutex_);
    return client_;
}

bool ExtensionXPCServer::hasClient() const { return client() != nullptr; }

bool ExtensionXPCServer::isRegisteredApplication(std::int32_t pid, const platform::FileIdentity& program) const {
    std::optional<platform::ProcessPin> pin;
    {
        // Only the comparison and the copy of the pin happen under the lock; the liveness check
        // runs on the copy afterwards.
        std::lock_guard lock(mutex_);
        if (!application_ || application_->pid != pid || application_->program.device != program.device ||
            application_->program.inode != program.inode) {
            return false;
        }
        pin = application_->pin;
    }
    // Gone, its id may already be another process's.
    return pin->isAlive();
}

bool ExtensionXPCServer::isApplicationProgram(const std::string& path,
                                              const std::optional<platform::FileIdentity>& file) const {
    // Only the configured path is normalized; `path` is compared as given. The device and inode
    // comparison below still matches the registered program under another path.
    if (path == configuration_.applicationRequirement.executable().lexically_normal().string()) return true;
    std::lock_guard lock(mutex_);
    return file && application_ && application_->program.device == file->device &&
           application_->program.inode == file->inode;
}

bool ExtensionXPCServer::sendFlowEvents(std::span<const FlowEvent> events, std::uint64_t lost) {
    auto registered = client();
    if (!registered) return false;
    // What gave way before this application connected happened before its count began.
    if (lossClient_.lock() != registered) {
        lossClient_ = registered;
        lossTold_ = lost;
    }
    // A refusal (the application does not read) is reported here, on this thread: the batch
    // stays with the batcher, which counts what gives way meanwhile.
    bool refused = false;
    FilterClientProtocol::Proxy application(registered, [&refused](const platform::LinkError&) { refused = true; });
    application.flowEvents(JSON::encode(std::vector<FlowEvent>(events.begin(), events.end())));
    if (refused) return false;
    if (lost > lossTold_) {
        log_->warn("{} flow events gave way before the application took them", lost - lossTold_);
        const auto count = std::to_string(lost - lossTold_);
        application.eventsLost(FilterClientProtocol::Bytes(count.begin(), count.end()));
        // If the notice is refused the count stays, so the same events are included in the next
        // notice. The batch itself was taken, hence true either way.
        if (!refused) lossTold_ = lost;
    }
    return true;
}

void ExtensionXPCServer::ask(const PromptRequest& request,
                             std::move_only_function<void(std::optional<PromptAnswer>)> reply) {
    auto registered = client();
    if (!registered) {
        reply(std::nullopt);
        return;
    }
    // The link's failure and the application's reply compete; the first one answers.
    struct Pending {
        OnceFlag once;
        std::move_only_function<void(std::optional<PromptAnswer>)> reply;
    };
    auto pending = std::make_shared<Pending>();
    pending->reply = std::move(reply);
    FilterClientProtocol::Proxy client(registered, [pending](const platform::LinkError&) {
        if (!pending->once.testAndSet()) pending->reply(std::nullopt);
    });
    client.ask(JSON::encode(request), [pending](FilterClientProtocol::Bytes answer) {
        if (!pending->once.testAndSet()) pending->reply(JSON::decode<PromptAnswer>(answer));
    });
}

}  // namespace tolva
