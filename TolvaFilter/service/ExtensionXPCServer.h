#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "CodeImage.h"
#include "LinkConnection.h"
#include "LinkListener.h"
#include "PeerRequirement.h"
#include "flow/FlowEvent.h"
#include "foundation/SerialQueue.h"
#include "prompts/PromptAnswer.h"
#include "prompts/PromptRequest.h"
#include "service/FilterServiceDelegate.h"

namespace spdlog {
class logger;
}

namespace tolva {

// The filter's end of the link to the application. It listens on the filter's service socket,
// proves to itself that the socket can be reached (a connection from this very process, which
// it sees and refuses) and listens again on a growing delay until it can; it serves the filter's
// protocol on every connection from the application's program, remembers which connection
// registered as the application, and carries the filter's two calls to it: batches of flow
// events and connection prompts. Nothing is ever sent to a connection that has not registered.
//
// Listener attempts, probe checks and stop run on the server's own serial queue; `mutex_`
// guards the registered client and the probe flag and is never held while calling out.
class ExtensionXPCServer : public std::enable_shared_from_this<ExtensionXPCServer> {
public:
    struct Configuration {
        std::string name;                                  // the service name listened on
        std::filesystem::path socketPath;                  // its socket file
        platform::PeerRequirement applicationRequirement;  // who may connect as the application
        platform::PeerRequirement selfRequirement;         // this program, which the probe expects
    };

    static constexpr double probeDelay = 1.5;

    // Seconds before attempt `attempt` + 1 when attempt `attempt` (from 0) was not reachable.
    static double retryDelay(int attempt);

    // The delegate (the provider) is held weakly.
    static std::shared_ptr<ExtensionXPCServer> make(std::weak_ptr<FilterServiceDelegate> delegate, SerialQueue& queue,
                                                    Configuration configuration);

    // Queues the first listener attempt and returns.
    void start();
    // Ends listening for good, on the server's queue, and drops the registered application.
    // Attempts and probe checks still queued then do nothing.
    void stop();

    // The connection becomes the application; an earlier, different one is cut off. The result
    // is the provider's healthy flag (false when the provider is gone).
    bool registerClient(const std::shared_ptr<platform::LinkConnection>& connection);
    // Every accepted connection's end. The registered application's end tells the provider.
    void connectionInvalidated(const std::shared_ptr<platform::LinkConnection>& connection);

    // Whether an application is registered now.
    bool hasClient() const;
    // Whether process `pid`, running the file `program`, is the registered application: the very
    // process that registered (held since its peer check, so a later process with its id is not
    // it), still running the program it was checked with.
    bool isRegisteredApplication(std::int32_t pid, const platform::FileIdentity& program) const;
    // Whether the program at `path`, in the file `file` when known, is the application's: the
    // program at its path, or the registered process's. Asks the file system nothing.
    bool isApplicationProgram(const std::string& path, const std::optional<platform::FileIdentity>& file) const;
    // Sends the batch to the registered application, and tells it of the events that gave way
    // since its last batch (`lost` counts them since the filter started); false when none is
    // registered or the link refused the batch. Delivery is not confirmed. Called on one thread.
    bool sendFlowEvents(std::span<const FlowEvent> events, std::uint64_t lost);
    // Asks the registered application; `reply` runs exactly once, with its answer, or with none
    // when no application is registered, the link fails or the answer does not decode.
    void ask(const PromptRequest& request, std::move_only_function<void(std::optional<PromptAnswer>)> reply);

    std::shared_ptr<FilterServiceDelegate> delegate() const { return delegate_.lock(); }
    const std::string& name() const { return configuration_.name; }

private:
    friend class ExtensionXPCServerTestPeer;

    ExtensionXPCServer(std::weak_ptr<FilterServiceDelegate> delegate, SerialQueue& queue, Configuration configuration);

    // On `queue_`.
    void start(int attempt);
    void checkProbe(const std::shared_ptr<platform::LinkConnection>& probe, int attempt);
    // On the listener's thread.
    bool accept(const std::shared_ptr<platform::LinkConnection>& connection);

    std::shared_ptr<platform::LinkConnection> client() const;

    const Configuration configuration_;
    const std::shared_ptr<spdlog::logger> log_;
    const std::weak_ptr<FilterServiceDelegate> delegate_;
    SerialQueue& queue_;

    // Touched only on `queue_`.
    std::unique_ptr<platform::LinkListener> listener_;
    bool stopped_ = false;

    // The registered application's process, as its peer check found it.
    struct ApplicationProcess {
        std::int32_t pid = 0;
        platform::ProcessPin pin;
        platform::FileIdentity program;
    };
    static std::optional<ApplicationProcess> applicationProcess(const platform::LinkConnection& connection);

    // Of the thread that sends events: the connection last sent to, and the count of lost
    // events it has been told of (it counts from its own connection on).
    std::weak_ptr<platform::LinkConnection> lossClient_;
    std::uint64_t lossTold_ = 0;
    mutable std::mutex mutex_;
    std::shared_ptr<platform::LinkConnection> client_;
    std::optional<ApplicationProcess> application_;
    bool probeAnswered_ = false;
};

}  // namespace tolva
