/*
 * Loads and saves the content filter's configuration, each as a single request over a short-lived
 * connection to the filter's socket. Both public methods hand a method name, a payload and a
 * finishing function to one shared helper. The helper opens the connection, closes it when the
 * answer or error arrives, and posts the finishing function to the GUI queue, where it turns the
 * result into a configuration, a success or an error text. A liveness token, held weakly by work
 * in flight, decides whether that last step still runs.
 */
#include "link/LinkFilterConfigurationStore.h"

#include "LinkConnection.h"
#include "foundation/Localization.h"
#include "json/JSON.h"
#include "link/FilterServiceProtocol.h"
#include "link/ReplacedProgram.h"
#include "scheduling/GuiQueue.h"

namespace sentora {

using tolva::FilterServiceProtocol;
using tolva::platform::LinkConnection;
using tolva::platform::LinkError;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The replaced program is checked first, since the bare link error would not tell the user that
// reopening Sentora helps.
std::string unreachable(const LinkError& error) {
    // An update installed under the running program: the filter answers only the new one.
    if (programReplaced()) return tolva::localized("Sentora was updated while it ran: quit it and open it again.");
    return tolva::localizedFormat("Sentora can't reach its filter service: %@", {error.message});
}

}  // namespace

// One call on a connection of its own; `finish` turns the filter's answer (or the link's error)
// into the result, on the GUI thread.
struct LinkFilterConfigurationStore::Call {
    // Everything needed from the store is copied before this returns, so the completion never
    // reads the store itself.
    template <class Finish>
    static void run(const LinkFilterConfigurationStore& store, std::string_view method, Bytes payload, Finish finish) {
        auto connection = LinkConnection::toSocket(store.socketPath_);
        // Set before resume and the call, so that the requirement is in place before the request
        // goes out.
        connection->setPeerRequirement(store.filter_);
        connection->resume();
        // Shared: the GUI queue's work is copied, the completion is not.
        auto pending = std::make_shared<Finish>(std::move(finish));
        // The completion holds the connection because this function's own reference ends on
        // return. The weak token lets the store be destroyed while a call is pending.
        connection->call(std::string(method), std::move(payload),
                         [connection, gui = store.gui_, alive = std::weak_ptr(store.alive_),
                          pending](std::expected<Bytes, LinkError> answer) mutable {
                             // Closed before the hop to the GUI thread, so the connection ends
                             // even when that thread is busy or the store is gone.
                             connection->invalidate();
                             gui->post([alive, pending, answer = std::move(answer)]() mutable {
                                 // Tested inside the posted work, not when the answer arrives,
                                 // because the store may be destroyed while the work waits in the
                                 // queue.
                                 if (alive.lock()) (*pending)(std::move(answer));
                             });
                         });
    }
};

LinkFilterConfigurationStore::LinkFilterConfigurationStore(std::filesystem::path socketPath,
                                                           tolva::platform::PeerRequirement filter,
                                                           std::shared_ptr<GuiQueue> gui)
    : socketPath_(std::move(socketPath)), filter_(std::move(filter)), gui_(std::move(gui)) {}

LinkFilterConfigurationStore::~LinkFilterConfigurationStore() = default;

void LinkFilterConfigurationStore::load(Loaded done) {
    Call::run(*this, FilterServiceProtocol::filterConfigurationWithReplyMethod, {},
              [done = std::move(done)](std::expected<Bytes, LinkError> answer) mutable {
                  // Each path calls done once and returns; the error is ruled out before the
                  // answer is dereferenced.
                  if (!answer) return done(std::unexpected(unreachable(answer.error())));
                  auto configuration = tolva::JSON::decode<tolva::ContentFilterConfiguration>(*answer);
                  if (!configuration) {
                      return done(std::unexpected(
                          tolva::localized("The filter service answered with a configuration Sentora can't read.")));
                  }
                  done(std::move(*configuration));
              });
}

void LinkFilterConfigurationStore::save(tolva::ContentFilterConfiguration configuration, Saved done) {
    Call::run(*this, FilterServiceProtocol::saveFilterConfigurationMethod, tolva::JSON::encode(configuration),
              [done = std::move(done)](std::expected<Bytes, LinkError> answer) mutable {
                  if (!answer) return done(std::unexpected(unreachable(answer.error())));
                  // An empty answer means the save succeeded; other bytes are the reason for
                  // failure, passed on as text. A 9-byte answer "disk full" becomes that very
                  // error string.
                  if (!answer->empty()) return done(std::unexpected(std::string(answer->begin(), answer->end())));
                  done({});
              });
}

}  // namespace sentora
