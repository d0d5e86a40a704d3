/*
 * Exchanges framed messages, calls and replies with one checked process over a Unix stream socket.
 * `toSocket` or `adopt` makes the connection, the setters configure it and `resume` starts it on
 * its loop, where `checkPeerAndOpen` decides about the peer. Incoming bytes then go from `receive`
 * to `dispatch` and on to a handler; outgoing frames queue in `enqueue` and leave through
 * `writeQueued`. `end` is the one way to the ended phase. Other threads share `State` with the
 * loop under its mutex, and handlers run without that mutex held.
 */
#include "LinkConnection.h"

#include <spdlog/spdlog.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <asio/buffer.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "LinkFrameReader.h"
#include "LinkLoop.h"
#include "LinkSocket.h"
#include "Log.h"

namespace tolva::platform {

struct LinkConnection::State {
    // A connection to a listener waits, after its own check of the listener, for the listener's
    // admission before it writes.
    enum class Phase { configuring, opening, awaitingAdmission, open, ended };

    explicit State(std::optional<std::filesystem::path> path) : socket(loop.context()), socketPath(std::move(path)) {}

    LinkLoop loop;  // declared first so that it outlives the socket
    asio::local::stream_protocol::socket socket;
    const std::optional<std::filesystem::path> socketPath;  // set for a connection to a listener
    const std::shared_ptr<spdlog::logger> log = logger("link");
    // Atomic, so that `call` can number and encode its frame before it takes the mutex.
    std::atomic<std::uint64_t> nextCallId{1};
    std::atomic<std::uint32_t> maxFrameSize{LinkFrame::maxBodySize};

    mutable std::mutex mutex;  // guards everything down to `writing`
    Phase phase = Phase::configuring;
    // `invalidate` sets this at once on the caller's thread, while `phase` turns to ended only
    // when the loop runs `end`.
    bool invalidated = false;  // ended, or invalidate() called: nothing new is accepted
    std::optional<PeerRequirement> requirement;
    std::optional<PeerCredentials> peer;
    std::unordered_map<std::string, MessageHandler> messageHandlers;
    std::unordered_map<std::string, CallHandler> callHandlers;
    InvalidationHandler invalidationHandler;
    // A handler leaves this map when its answer arrives or when the connection ends, whichever is
    // first, so it runs once.
    std::map<std::uint64_t, ReplyHandler> awaitingReplies;  // calls we made
    // `dispatch` adds a call's number and `answer` takes it out again, so a second answer to one
    // call is turned down.
    std::unordered_set<std::uint64_t> owedReplies;          // calls we received
    std::deque<Bytes> outbox;
    // Counts the frames being written as well as those in `outbox`: bytes are taken off when their
    // write completes, not when they leave the queue.
    std::size_t outboxBytes = 0;
    bool writing = false;  // a write chain is running on the loop

    // Touched only on the connection's thread.
    std::int32_t peerPid = 0;  // once checked, the only process whose bytes are taken
    // Made once the peer is accepted, with the frame limit that holds at that moment.
    std::optional<LinkFrameReader> reader;
    Bytes received = Bytes(64 * 1024);
    // Owns the frames that a running write points into; it must stay unchanged until that write
    // completes.
    std::vector<Bytes> inFlight;

    // The caller holds the mutex.
    bool queueHasRoomFor(std::size_t bytes) const {
        // With a limit of 1000 and 1500 bytes queued, 500 more fit and 501 do not. The widening to
        // size_t keeps the doubling from overflowing 32 bits.
        return outboxBytes + bytes <= 2 * std::size_t{maxFrameSize.load()};
    }
};

namespace {

LinkError ended() { return LinkError{LinkError::Code::connectionInvalid, "the connection has ended"}; }

LinkError lostConnection(const asio::error_code& error) {
    return LinkError{LinkError::Code::connectionInvalid,
                     error == asio::error::eof ? "the peer closed the connection" : error.message()};
}

LinkError refusedPeer(std::string why) { return LinkError{LinkError::Code::peerRefused, std::move(why)}; }

// Has the kernel mark every byte received on `fd` with the process that wrote it.
void askForWriters(int fd) {
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
}

// The process that wrote the bytes `message` received, or nothing when the kernel did not say.
// Descriptors passed along are closed unused.
std::optional<std::int32_t> writerOf(msghdr& message) {
    std::optional<std::int32_t> writer;
    for (auto* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET) continue;
        // The length is checked so that the copy cannot read past a short header's data.
        if (header->cmsg_type == SCM_CREDENTIALS && header->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
            ucred credentials{};
            std::memcpy(&credentials, CMSG_DATA(header), sizeof credentials);
            writer = credentials.pid;
        } else if (header->cmsg_type == SCM_RIGHTS) {
            // The header's own length is taken off first: 12 bytes of data are three descriptors.
            // The kernel has already opened them in this process, so they would leak if they were
            // not closed here.
            const auto count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
                ::close(fd);
            }
        }
    }
    return writer;
}

// Runs a handler of the connection's owner; an exception escaping it is logged, never passed
// into the event loop.
template <class F>
void runHandler(spdlog::logger& log, std::string_view what, F&& body) {
    try {
        body();
    } catch (const std::exception& error) {
        log.error("{} threw: {}", what, error.what());
    } catch (...) {
        log.error("{} threw", what);
    }
}

}  // namespace

// ---- Creation and configuration ----

LinkConnection::LinkConnection(std::unique_ptr<State> state) : state_(std::move(state)) {}

// Nothing is connected yet; that waits for `resume`. The object has to live in a shared_ptr,
// because the callbacks on the loop keep it alive through shared_from_this.
std::shared_ptr<LinkConnection> LinkConnection::toSocket(std::filesystem::path socketPath) {
    return std::shared_ptr<LinkConnection>(new LinkConnection(std::make_unique<State>(std::move(socketPath))));
}

// Takes over a descriptor that is already connected, with the peer's credentials if the caller has
// them. Having no socket path is what marks this side as the one that admits its peer.
std::shared_ptr<LinkConnection> LinkConnection::adopt(int fd, std::optional<PeerCredentials> peer) {
    auto state = std::make_unique<State>(std::nullopt);
    asio::error_code error;
    state->socket.assign(asio::local::stream_protocol(), fd, error);
    if (error) ::close(fd);  // the connection then ends when it is resumed
    askForWriters(fd);
    state->peer = peer;
    return std::shared_ptr<LinkConnection>(new LinkConnection(std::move(state)));
}

LinkConnection::~LinkConnection() {
    // Only a connection that never ran can end here with calls waiting; they still get their
    // one answer.
    for (auto& [id, onReply] : state_->awaitingReplies) {
        runHandler(*state_->log, "a reply handler", [&] { onReply(std::unexpected(ended())); });
    }
}

// Needed before `resume`: without a requirement `checkPeerAndOpen` refuses whoever is at the other
// end.
void LinkConnection::setPeerRequirement(PeerRequirement requirement) {
    std::lock_guard lock(state_->mutex);
    state_->requirement = std::move(requirement);
}

// A second handler for the same method replaces the first. A run already under way is not
// disturbed, since `dispatch` works on a copy.
void LinkConnection::setMessageHandler(std::string method, MessageHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->messageHandlers[std::move(method)] = std::move(handler);
}

// The handler is given a LinkReply along with the payload. It may keep it and answer later; until
// then the call counts in `pendingReplyCount`.
void LinkConnection::setCallHandler(std::string method, CallHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->callHandlers[std::move(method)] = std::move(handler);
}

// `end` takes the handler out before running it, so it is told once at most, after the waiting
// calls have had their answers.
void LinkConnection::setInvalidationHandler(InvalidationHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->invalidationHandler = std::move(handler);
}

// Sending follows a new limit at once, and so does the queue's allowance. The frame reader keeps
// the limit it was made with, so set this before `resume` if it is to cover both directions.
void LinkConnection::setMaxFrameSize(std::uint32_t bytes) { state_->maxFrameSize = bytes; }

// Empty on a connection made by `toSocket` until the connect has succeeded.
std::optional<PeerCredentials> LinkConnection::peer() const {
    std::lock_guard lock(state_->mutex);
    return state_->peer;
}

bool LinkConnection::isValid() const {
    std::lock_guard lock(state_->mutex);
    return !state_->invalidated;
}

std::size_t LinkConnection::pendingReplyCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->owedReplies.size();
}

// ---- Opening and ending ----

void LinkConnection::resume() {
    {
        std::lock_guard lock(state_->mutex);
        // Works once: a second call, or one after `invalidate`, does nothing.
        if (state_->phase != State::Phase::configuring || state_->invalidated) return;
        state_->phase = State::Phase::opening;
    }
    // The captured pointer keeps the connection alive until this step has run. The socket is used
    // on the loop from here on.
    asio::post(state_->loop.context(), [self = shared_from_this()] {
        auto& state = *self->state_;
        if (!state.socketPath) {
            self->checkPeerAndOpen();
            return;
        }
        asio::local::stream_protocol::endpoint endpoint;
        try {
            // The constructor throws when the path is too long for a socket address.
            endpoint = asio::local::stream_protocol::endpoint(state.socketPath->string());
        } catch (const std::exception& error) {
            self->end(LinkError{LinkError::Code::invalidAddress, error.what()});
            return;
        }
        asio::error_code opened;
        openClosedOnExec(state.socket, opened);
        if (opened) {
            self->end(LinkError{LinkError::Code::connectionInvalid, "cannot make a socket: " + opened.message()});
            return;
        }
        // Asked for before the connect, so that the peer's first bytes already carry their writer.
        // This is why the socket is opened explicitly and not left to async_connect.
        askForWriters(state.socket.native_handle());
        state.socket.async_connect(endpoint, [self](const asio::error_code& error) {
            auto& connecting = *self->state_;
            // Aborted means that `end` closed the socket, and whoever was waiting has been told by
            // then.
            if (error == asio::error::operation_aborted) return;
            if (error) {
                self->end(LinkError{LinkError::Code::connectionInvalid,
                                    "cannot reach " + connecting.socketPath->string() + ": " + error.message()});
                return;
            }
            {
                std::lock_guard lock(connecting.mutex);
                connecting.peer = PeerCredentials::ofSocket(connecting.socket.native_handle());
            }
            self->checkPeerAndOpen();
        });
    });
}

// Judges the peer and either ends the connection or starts reading. The side that adopted its
// socket opens at once and sends an admission; the side that connected waits for that frame. Both
// judge the other, each by its own requirement.
void LinkConnection::checkPeerAndOpen() {
    auto& state = *state_;
    std::optional<PeerRequirement> requirement;
    std::optional<PeerCredentials> peer;
    {
        // Copied out so that the check itself runs without the mutex.
        std::lock_guard lock(state.mutex);
        if (state.phase == State::Phase::ended) return;
        requirement = state.requirement;
        peer = state.peer;
    }
    const bool admitsPeer = !state.socketPath;
    // Fails closed: a missing requirement or an unknown peer is a refusal, not a pass.
    auto verdict = !requirement ? std::unexpected(refusedPeer("no peer requirement is set"))
                   : !peer      ? std::unexpected(refusedPeer("the peer is unknown"))
                                : requirement->check(*peer);
    // Whatever the peer wrote before its program was found right may have come from the program
    // it ran before an exec; a client waits for its admission before it writes anything.
    if (verdict && admitsPeer && bytesWaiting() != 0) {
        verdict = std::unexpected(refusedPeer("it wrote before it was admitted"));
    }
    if (!verdict) {
        state.log->error("refused the peer{}: {}", peer ? " pid " + std::to_string(peer->pid) : std::string(),
                         verdict.error().message);
        end(verdict.error());
        return;
    }
    state.peerPid = peer->pid;
    state.reader.emplace(state.maxFrameSize);
    {
        std::lock_guard lock(state.mutex);
        if (state.phase == State::Phase::ended) return;
        if (admitsPeer) {
            // Ahead of anything queued before the connection opened.
            auto admission = *LinkFrame::admission().encoded();
            // Counted like any other frame but without asking whether the queue has room, since
            // the peer can send nothing useful before it arrives.
            state.outboxBytes += admission.size();
            state.outbox.push_front(std::move(admission));
            state.phase = State::Phase::open;
            startWriting();
        } else {
            // `send` and `call` already work in this phase, but their frames stay queued, because
            // `startWriting` acts only when the phase is open.
            state.phase = State::Phase::awaitingAdmission;
        }
    }
    // The waiting side has to read too, or it would not see its admission.
    awaitReadable();
}

std::size_t LinkConnection::bytesWaiting() const {
    int waiting = 0;
    // An answer of 1 makes `checkPeerAndOpen` refuse an adopted peer, just as waiting bytes would.
    if (ioctl(state_->socket.native_handle(), FIONREAD, &waiting) != 0) return 1;  // unknown: assume the worst
    return static_cast<std::size_t>(waiting);
}

void LinkConnection::invalidate() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->invalidated && state_->phase == State::Phase::ended) return;
        // New sends and calls fail from this moment on. The teardown is posted, so the handlers
        // run on the connection's thread and not inside this call.
        state_->invalidated = true;
    }
    asio::post(state_->loop.context(), [self = shared_from_this()] {
        self->end(LinkError{LinkError::Code::connectionInvalid, "the connection was invalidated"});
    });
}

// Runs on the connection's thread and takes everything out of the state under the mutex before it
// calls anyone, so a handler may use the connection without a deadlock.
void LinkConnection::end(LinkError reason) {
    auto& state = *state_;
    std::map<std::uint64_t, ReplyHandler> waiting;
    InvalidationHandler onInvalidation;
    std::unordered_map<std::string, MessageHandler> messageHandlers;
    std::unordered_map<std::string, CallHandler> callHandlers;
    {
        std::lock_guard lock(state.mutex);
        // Only the first reason counts. Later calls, such as an `invalidate` that was posted
        // before the peer hung up, change nothing.
        if (state.phase == State::Phase::ended) return;
        state.phase = State::Phase::ended;
        state.invalidated = true;
        // Moved out so that whatever they hold is released outside the lock.
        waiting.swap(state.awaitingReplies);
        onInvalidation = std::exchange(state.invalidationHandler, nullptr);
        messageHandlers.swap(state.messageHandlers);
        callHandlers.swap(state.callHandlers);
        state.owedReplies.clear();
        state.outbox.clear();
        state.outboxBytes = 0;
    }
    // Released before anyone is told, so that whatever they hold is gone by then.
    messageHandlers.clear();
    callHandlers.clear();
    asio::error_code ignored;
    // Shutdown acts on the connection itself, so the peer sees the end even if another process
    // still holds a descriptor of this socket.
    state.socket.shutdown(asio::socket_base::shutdown_both, ignored);
    state.socket.close(ignored);
    // The map is sorted by number, so calls fail in the order in which they were numbered.
    for (auto& [id, onReply] : waiting) {
        runHandler(*state.log, "a reply handler", [&] { onReply(std::unexpected(reason)); });
    }
    if (onInvalidation) runHandler(*state.log, "the invalidation handler", onInvalidation);
}

// ---- Reading ----

void LinkConnection::awaitReadable() {
    // Waits for readiness without reading, because the read has to be a recvmsg that also fetches
    // the writer's credentials. One wait covers one wake-up; `receive` asks for the next.
    state_->socket.async_wait(asio::socket_base::wait_read, [self = shared_from_this()](const asio::error_code& error) {
        if (error) {
            if (error != asio::error::operation_aborted) self->end(lostConnection(error));
            return;
        }
        self->receive();
    });
}

void LinkConnection::receive() {
    auto& state = *state_;
    iovec into{state.received.data(), state.received.size()};
    // Room for one set of credentials and eight descriptors.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(8 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &into;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n = 0;
    do {
        n = recvmsg(state.socket.native_handle(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    // Readiness can turn out to be false; then the wait simply starts again.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        awaitReadable();
        return;
    }
    if (n < 0) {
        end(LinkError{LinkError::Code::connectionInvalid, std::strerror(errno)});
        return;
    }
    // Called before the end of the stream is looked at, so that descriptors sent along are closed
    // on each path.
    const auto writer = writerOf(message);
    if (n == 0) {
        end(lostConnection(asio::error::eof));
        return;
    }
    // Only the checked process may speak on the link: not one it handed the socket to, nor one
    // that shares it.
    if (writer != state.peerPid) {
        const auto why = "pid " + (writer ? std::to_string(*writer) : std::string("?")) +
                         " wrote on the connection of pid " + std::to_string(state.peerPid);
        state.log->error("refused the peer: {}", why);
        end(refusedPeer(why));
        return;
    }
    std::span<const std::uint8_t> bytes(state.received.data(), static_cast<std::size_t>(n));
    // One read may complete several frames or none. Validity is asked again each round, because a
    // handler may have invalidated the connection and the remaining frames must then stay
    // unhandled.
    while (isValid()) {
        auto piece = state.reader->next(bytes);
        if (!piece) break;
        if (auto* frame = std::get_if<LinkFrame>(&*piece)) {
            dispatch(std::move(*frame));
        } else {
            refuse(std::get<LinkFrameReader::Refusal>(*piece));
        }
    }
    if (isValid()) awaitReadable();
}

void LinkConnection::refuse(const LinkFrameReader::Refusal& refusal) {
    state_->log->error("refused a frame of {} bytes: {}", refusal.length, refusal.error.message);
    // With a call number the peer gets an error frame, so that its call does not wait in vain;
    // without one the refusal is only logged. The connection goes on in both cases.
    if (!refusal.callId) return;
    std::lock_guard lock(state_->mutex);
    enqueue(*LinkFrame::error(*refusal.callId, refusal.error).encoded());
}

// Looks up what a frame needs under the mutex and runs the handler after letting it go. The mutex
// is not recursive, so a handler that sends or calls from inside would otherwise lock up.
void LinkConnection::dispatch(LinkFrame frame) {
    auto& state = *state_;
    auto& log = *state.log;
    switch (frame.kind) {
        case LinkFrame::Kind::message: {
            MessageHandler handler;
            {
                std::lock_guard lock(state.mutex);
                if (auto found = state.messageHandlers.find(frame.method); found != state.messageHandlers.end()) {
                    handler = found->second;
                }
            }
            if (!handler) {
                log.error("refused the message {}: no such method", frame.method);
                return;
            }
            runHandler(log, frame.method, [&] { handler(std::move(frame.payload)); });
            return;
        }
        case LinkFrame::Kind::call: {
            CallHandler handler;
            bool duplicate = false;
            {
                std::lock_guard lock(state.mutex);
                // The insertion both records the debt and detects a number that is still owed.
                duplicate = !state.owedReplies.insert(frame.callId).second;
                if (auto found = state.callHandlers.find(frame.method);
                    !duplicate && found != state.callHandlers.end()) {
                    handler = found->second;
                }
            }
            // No error frame goes back here: it would carry the number of the first call and be
            // taken for its answer.
            if (duplicate) {
                log.error("refused the call {} of {}: its number is still waiting for a reply", frame.callId,
                          frame.method);
                return;
            }
            // Holds a weak pointer, so a reply that a handler keeps does not keep the connection
            // alive. It is made before the look-up's result is judged, so an unknown method is
            // answered by the same route.
            LinkReply reply(weak_from_this(), frame.callId);
            if (!handler) {
                log.error("refused the call {}: no such method", frame.method);
                reply.fail(LinkError{LinkError::Code::unknownMethod, "no method " + frame.method});
                return;
            }
            runHandler(log, frame.method, [&] { handler(std::move(frame.payload), std::move(reply)); });
            return;
        }
        case LinkFrame::Kind::admission: {
            std::lock_guard lock(state.mutex);
            // A repeated admission, or one sent to the side that admits, has no effect.
            if (state.phase != State::Phase::awaitingAdmission) {
                log.warn("passed over an admission it was not waiting for");
                return;
            }
            state.phase = State::Phase::open;
            // Sets off whatever was queued while this side waited.
            startWriting();
            return;
        }
        case LinkFrame::Kind::reply:
        case LinkFrame::Kind::error: {
            ReplyHandler onReply;
            {
                std::lock_guard lock(state.mutex);
                if (auto found = state.awaitingReplies.find(frame.callId); found != state.awaitingReplies.end()) {
                    // Taken out before it runs, so a second answer with the same number finds
                    // nothing.
                    onReply = std::move(found->second);
                    state.awaitingReplies.erase(found);
                }
            }
            if (!onReply) {
                log.warn("passed over an answer to call {}, which is not waiting", frame.callId);
                return;
            }
            runHandler(log, "a reply handler", [&] {
                if (frame.kind == LinkFrame::Kind::reply) {
                    onReply(std::move(frame.payload));
                } else {
                    onReply(std::unexpected(frame.carriedError()));
                }
            });
            return;
        }
    }
}

// ---- Sending and writing ----

std::expected<void, LinkError> LinkConnection::send(std::string method, Bytes payload) {
    // Encoded before the mutex is taken, which keeps the lock short. A frame over the limit comes
    // back as an error and never reaches the queue.
    auto bytes = LinkFrame::message(std::move(method), std::move(payload)).encoded(state_->maxFrameSize);
    if (!bytes) return std::unexpected(bytes.error());
    std::lock_guard lock(state_->mutex);
    if (state_->invalidated) return std::unexpected(ended());
    // Refuses instead of waiting, so a peer that stops reading cannot block the caller or make the
    // queue grow without bound.
    if (!state_->queueHasRoomFor(bytes->size())) {
        return std::unexpected(LinkError{LinkError::Code::sendQueueFull, "the peer is not reading"});
    }
    // Success means queued, not delivered: before the connection opens, the frame waits in the
    // outbox.
    enqueue(std::move(*bytes));
    return {};
}

// Hands the outcome to `onReply` and not to the caller: the handler is either stored to await the
// answer or posted with the refusal.
void LinkConnection::call(std::string method, Bytes payload, ReplyHandler onReply) {
    const auto id = state_->nextCallId++;
    auto bytes = LinkFrame::call(id, std::move(method), std::move(payload)).encoded(state_->maxFrameSize);
    std::optional<LinkError> refusal;
    {
        std::lock_guard lock(state_->mutex);
        if (!bytes) {
            refusal = bytes.error();
        } else if (state_->invalidated) {
            refusal = ended();
        } else if (!state_->queueHasRoomFor(bytes->size())) {
            refusal = LinkError{LinkError::Code::sendQueueFull, "the peer is not reading"};
        } else {
            // Stored ahead of the frame and under the same lock, so the answer cannot arrive
            // before its handler is known.
            state_->awaitingReplies.emplace(id, std::move(onReply));
            enqueue(std::move(*bytes));
            return;
        }
    }
    // Answered on the connection's thread like every other reply.
    asio::post(state_->loop.context(), [onReply = std::move(onReply), error = std::move(*refusal)]() mutable {
        onReply(std::unexpected(std::move(error)));
    });
}

bool LinkConnection::answer(std::uint64_t callId, LinkFrame frame) {
    auto bytes = frame.encoded(state_->maxFrameSize);
    const bool answerFits = bytes.has_value();
    // A reply that cannot be encoded, for instance because it is too large, is replaced by an
    // error, so the peer's call still ends. The caller gets false, as its own answer did not go
    // out.
    if (!answerFits) {
        state_->log->error("the reply to call {} could not be sent: {}", callId, bytes.error().message);
        bytes = LinkFrame::error(callId, bytes.error()).encoded();
    }
    std::lock_guard lock(state_->mutex);
    // Erasing the number settles the debt: a second answer, or one after the end, is dropped here
    // and reported as false.
    if (state_->invalidated || state_->owedReplies.erase(callId) == 0) return false;
    // Replies are not held back by the queue limit: the peer asked for them, one each.
    enqueue(std::move(*bytes));
    return answerFits;
}

void LinkConnection::enqueue(Bytes frame) {
    // The caller holds the mutex.
    state_->outboxBytes += frame.size();
    // The size is added above first, as the move leaves `frame` without a dependable one.
    state_->outbox.push_back(std::move(frame));
    startWriting();
}

void LinkConnection::startWriting() {
    // The caller holds the mutex.
    auto& state = *state_;
    // `writing` allows one chain at a time, since two writes running at once could mix the bytes
    // of their frames. The write is posted because the caller holds the mutex and may be on
    // another thread.
    if (state.phase == State::Phase::open && !state.writing && !state.outbox.empty()) {
        state.writing = true;
        asio::post(state.loop.context(), [self = shared_from_this()] { self->writeQueued(); });
    }
}

// Takes the whole queue in one go and writes it as a single gathered write, then calls itself from
// the completion until nothing is left.
void LinkConnection::writeQueued() {
    auto& state = *state_;
    {
        std::lock_guard lock(state.mutex);
        if (state.phase != State::Phase::open || state.outbox.empty()) {
            // Cleared under the same lock that found the queue empty, so a frame queued right
            // afterwards starts a new chain and is not left lying.
            state.writing = false;
            return;
        }
        state.inFlight.assign(std::make_move_iterator(state.outbox.begin()),
                              std::make_move_iterator(state.outbox.end()));
        state.outbox.clear();
    }
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(state.inFlight.size());
    // The buffers only point into `inFlight`; the frames are not copied.
    for (const auto& frame : state.inFlight) buffers.emplace_back(asio::buffer(frame));
    asio::async_write(state.socket, buffers, [self = shared_from_this()](const asio::error_code& error, std::size_t n) {
        auto& written = *self->state_;
        written.inFlight.clear();
        if (error) {
            // An aborted write was cut off by `end` itself, which needs no second call.
            if (error != asio::error::operation_aborted) self->end(lostConnection(error));
            std::lock_guard lock(written.mutex);
            written.writing = false;
            return;
        }
        {
            std::lock_guard lock(written.mutex);
            // `end` may have reset the count to 0 before this completion ran. Without the bound,
            // taking 300 from 0 would wrap round to a huge number.
            written.outboxBytes -= std::min(n, written.outboxBytes);
        }
        self->writeQueued();
    });
}

}  // namespace tolva::platform
