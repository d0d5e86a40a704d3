#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LinkError.h"
#include "LinkFrame.h"
#include "LinkFrameReader.h"
#include "LinkReply.h"
#include "PeerRequirement.h"

namespace tolva::platform {

// One end of the link between the application and the filter: a Unix stream socket carrying
// length-prefixed frames (LinkFrame), with named one-way messages and calls that expect one
// reply each. Either end may send both; messages of one connection arrive in the order sent.
//
// Like a platform IPC connection it is configured, then resumed: handlers and the peer
// requirement are set first, resume() opens it, and every loss (peer gone, peer refused,
// invalidate()) ends it for good: calls still waiting fail, the invalidation handler runs once
// and all handlers are released. A new link is a new connection.
//
// Every handler, reply handler and the invalidation handler runs on the connection's own
// thread, one at a time. A resumed connection keeps itself alive until it ends.
class LinkConnection : public std::enable_shared_from_this<LinkConnection> {
public:
    using Bytes = std::vector<std::uint8_t>;
    using MessageHandler = std::function<void(Bytes payload)>;
    using CallHandler = std::function<void(Bytes payload, LinkReply reply)>;
    using ReplyHandler = std::move_only_function<void(std::expected<Bytes, LinkError>)>;
    using InvalidationHandler = std::function<void()>;

    // A connection to the listener at `socketPath`; nothing happens until resume().
    static std::shared_ptr<LinkConnection> toSocket(std::filesystem::path socketPath);
    ~LinkConnection();

    LinkConnection(const LinkConnection&) = delete;
    LinkConnection& operator=(const LinkConnection&) = delete;

    // Configuration, before resume(). Without a peer requirement the connection refuses to open.
    void setPeerRequirement(PeerRequirement requirement);
    void setMessageHandler(std::string method, MessageHandler handler);
    void setCallHandler(std::string method, CallHandler handler);
    void setInvalidationHandler(InvalidationHandler handler);
    // The largest frame body this end sends or takes in (LinkFrame::maxBodySize unless set); a
    // larger one is refused. At most twice as many unsent bytes are held for a peer that does
    // not read; later sends fail.
    void setMaxFrameSize(std::uint32_t bytes);

    // Opens the link: connects (for a connection to a socket), checks the peer against the
    // requirement, then delivers incoming messages and writes what was queued. A socket that
    // cannot be reached or a peer that fails the check ends the connection; nothing queued is
    // ever written to a refused peer.
    //
    // The check cannot see what a peer ran before an exec, so the accepting end admits its
    // client with a first frame, the client writes nothing before it, and a client that wrote
    // earlier is refused. From then on only the checked process may write: bytes from any
    // other process that holds the socket end the connection.
    void resume();
    // Ends the connection (see above). Safe from any thread, also from its own handlers.
    void invalidate();

    // Queues a one-way message. Fails at once when the connection has ended, the message is
    // too large or the peer is not reading.
    std::expected<void, LinkError> send(std::string method, Bytes payload);
    // Sends a call; `onReply` runs exactly once, with the reply's payload or with the error
    // that ended the call (also when the connection ends first or the peer drops the reply).
    void call(std::string method, Bytes payload, ReplyHandler onReply);

    // The peer's credentials: for an accepted connection from the start, for a connection to a
    // socket once connected.
    std::optional<PeerCredentials> peer() const;
    // False once the connection has ended or been invalidated.
    bool isValid() const;
    // Calls received on this connection whose reply is still owed.
    std::size_t pendingReplyCount() const;

private:
    friend class LinkListener;
    friend class LinkReply;
    struct State;

    explicit LinkConnection(std::unique_ptr<State> state);
    // A connection over a socket the listener accepted.
    static std::shared_ptr<LinkConnection> adopt(int fd, std::optional<PeerCredentials> peer);

    // Called by LinkReply: queues the answer of received call `callId` if it is still owed.
    bool answer(std::uint64_t callId, LinkFrame frame);

    // The machinery, on the connection's thread.
    void checkPeerAndOpen();
    std::size_t bytesWaiting() const;
    void awaitReadable();
    void receive();
    void refuse(const LinkFrameReader::Refusal& refusal);
    void dispatch(LinkFrame frame);
    void enqueue(Bytes frame);
    void startWriting();
    void writeQueued();
    void end(LinkError reason);

    std::unique_ptr<State> state_;
};

}  // namespace tolva::platform
