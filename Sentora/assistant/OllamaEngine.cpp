/*
 * Runs the blocking calls to the local model server on worker threads and posts their results to
 * the GUI queue, where the engine's state is updated. Jobs capture the shared backend, the queue
 * and a weak pointer, never the engine itself, so they can outlast it. `refreshThen` is the common
 * path: a finished download and a failed question both pass through it, so the state is current
 * before they report.
 */
#include "assistant/OllamaEngine.h"

#include <QPointer>
#include <thread>

#include "Log.h"
#include "foundation/WorkerPool.h"
#include "modelserver/OllamaClient.h"
#include "scheduling/GuiQueue.h"

#include <spdlog/spdlog.h>

namespace sentora {
namespace {

// A download, a few questions and a check can run side by side.
constexpr std::size_t workerThreads = 4;

}  // namespace

// Shared by the engine and its jobs, and so destroyed with the last of them. The client is built
// from the objects behind `http` and `listeners`; as members are destroyed in reverse order, it
// goes before these two pointers.
struct OllamaEngine::Backend {
    std::shared_ptr<tolva::HTTPClient> http;
    std::shared_ptr<const tolva::platform::LoopbackListeners> listeners;
    tolva::OllamaClient client;
    std::function<bool()> installed;
    std::chrono::milliseconds chatTimeout;
};

// `http` and `listeners` are copied, not moved, because the client's initializer dereferences the
// same configuration pointers afterwards.
OllamaEngine::OllamaEngine(Configuration configuration, std::shared_ptr<GuiQueue> gui, QObject* parent)
    : AIEngine(parent),
      startServer_(std::move(configuration.startServer)),
      backend_(std::make_shared<Backend>(Backend{
          .http = configuration.http,
          .listeners = configuration.listeners,
          .client = tolva::OllamaClient(*configuration.http, *configuration.listeners, configuration.base),
          .installed = std::move(configuration.installed),
          .chatTimeout = configuration.chatTimeout,
      })),
      gui_(std::move(gui)),
      workers_(std::make_unique<tolva::WorkerPool>(workerThreads)) {}

// The pool moves into a detached thread, so any waiting in its destructor happens there. Jobs
// still running keep the backend and queue through their own pointers, and their posted results
// find `weak` null.
OllamaEngine::~OllamaEngine() {
    // A question may keep the server busy for a minute and a half; quitting does not wait for it.
    std::thread([workers = std::move(workers_)] {}).detach();
}

void OllamaEngine::startServer() {
    if (startServer_) startServer_();
}

void OllamaEngine::refreshStatus() { refreshThen({}); }

// `weak` is only copied on the worker and tested in the posted closure. `then` runs last, after
// the state is set and the signal sent, and is dropped if the engine is gone.
void OllamaEngine::refreshThen(std::function<void()> then) {
    QPointer<OllamaEngine> weak(this);
    workers_->async([backend = backend_, gui = gui_, weak, then = std::move(then)]() mutable {
        // An empty `installed` function counts as not installed.
        auto setup = backend->client.setupState(backend->installed && backend->installed());
        gui->post([weak, setup = std::move(setup), then = std::move(then)] {
            if (!weak) return;
            const bool ready = setup.kind() == tolva::Ollama::Setup::Kind::ready;
            weak->setOllama(setup);
            // Each refresh sets one of these two states, so it also replaces a failed state left
            // by `ask`.
            weak->setState(ready ? State::ready() : State::unsupported());
            Q_EMIT weak->statusRefreshed();
            if (then) then();
        });
    });
}

void OllamaEngine::pullModel() {
    if (pulling()) return;
    // Set before the job is queued, so a second call is turned away even if no worker has started
    // yet.
    setPulling(true);
    setPullProgress(std::nullopt);
    setPullError(std::nullopt);
    QPointer<OllamaEngine> weak(this);
    workers_->async([backend = backend_, gui = gui_, weak] {
        const auto pulled =
            backend->client.pull(tolva::Ollama::defaultModel, [&](const tolva::Ollama::PullEvent& event) {
                // Events without a fraction leave the last progress standing.
                if (const auto fraction = event.fraction()) {
                    gui->post([weak, fraction] {
                        if (weak) weak->setPullProgress(fraction);
                    });
                }
            });
        std::optional<std::string> failure;
        if (!pulled) failure = tolva::describe(pulled.error());
        gui->post([weak, failure = std::move(failure)] {
            if (!weak) return;
            const auto log = tolva::platform::logger("ai");
            if (failure) {
                weak->setPullError(failure);
                log->error("ollama pull: {}", *failure);
            } else {
                log->info("ollama model pulled");
            }
            // `pulling` stays true until the refresh is done. Cleared earlier, it would briefly
            // show a model still missing with no download running.
            weak->refreshThen([weak] {
                if (weak) weak->setPulling(false);
            });
        });
    });
}

// When the engine is not ready, `done` is called before this returns; otherwise it is called later
// from the GUI queue.
void OllamaEngine::ask(std::string system, std::string prompt, std::function<void(std::optional<std::string>)> done) {
    if (!isReady()) return done(std::nullopt);
    QPointer<OllamaEngine> weak(this);
    workers_->async([backend = backend_, gui = gui_, weak, system = std::move(system), prompt = std::move(prompt),
                     done = std::move(done)]() mutable {
        auto reply = backend->client.chat(system, prompt, backend->chatTimeout);
        gui->post([weak, reply = std::move(reply), done = std::move(done)] {
            // The reply has two levels: the outer one fails with an error, the inner one may be
            // empty without one. Text is delivered even if the engine has gone, since `done` does
            // not depend on it.
            if (reply && *reply) return done(**reply);
            if (!weak) return done(std::nullopt);
            if (!reply) {
                // The port is held by a program that may not read the user's text: nothing was
                // sent, and asking again would not change that until the server is another one.
                tolva::platform::logger("ai")->warn("{}", reply.error().message);
                weak->setState(State::failed(reply.error().message));
                return done(std::nullopt);
            }
            // A stopped server turns the state back before the caller hears of the failure.
            weak->refreshThen([done = std::move(done)] { done(std::nullopt); });
        });
    });
}

}  // namespace sentora
