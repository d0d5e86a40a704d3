#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "flow/FlowEvent.h"
#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "net/NetworkTypes.h"
#include "prompts/PromptRequest.h"

namespace tolva {

// The prompt a flow belongs to: flows of one app to one destination share a prompt.
struct PromptKey {
    std::string appKey;
    // The flow's remoteHost normalised when it has one (an empty one counts), else its
    // resolvedHost normalised, else its remoteIP unchanged.
    std::string remote;

    static PromptKey of(const FlowEvent& event);

    friend bool operator==(const PromptKey&, const PromptKey&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::PromptKey> {
    std::size_t operator()(const tolva::PromptKey& key) const noexcept;
};

namespace tolva {

// When a new undecided flow stops waiting: its prompt after the prompt deadline, and the flow
// itself at the same time, except that a UDP flow waits at most `udpCap` seconds.
struct PromptDeadlines {
    Date request;
    Date flow;

    static PromptDeadlines starting(Date now, double promptDeadline, NetProto proto, double udpCap);
};

// What adding a flow to the book came to.
class PromptEnqueue {
public:
    // The flow opened a prompt: the caller sends `request`.
    struct NewPrompt {
        PromptKey key;
        PromptRequest request;
    };
    // The flow joined a prompt already open: nothing is sent.
    struct Queued {
        PromptKey key;
    };
    enum class Kind { newPrompt, queued };

    static PromptEnqueue newPrompt(PromptKey key, PromptRequest request) {
        return PromptEnqueue(NewPrompt{std::move(key), std::move(request)});
    }
    static PromptEnqueue queued(PromptKey key) { return PromptEnqueue(Queued{std::move(key)}); }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const PromptKey& key() const {
        return kind() == Kind::newPrompt ? std::get<NewPrompt>(case_).key : std::get<Queued>(case_).key;
    }
    // The request to send, for a new prompt.
    const PromptRequest* request() const {
        const auto* opened = std::get_if<NewPrompt>(&case_);
        return opened ? &opened->request : nullptr;
    }

private:
    explicit PromptEnqueue(std::variant<NewPrompt, Queued> value) : case_(std::move(value)) {}

    std::variant<NewPrompt, Queued> case_;
};

// The filter's book of open questions. Each prompt has the deadline of its request; each paused
// flow in it has its own. The book only keeps account: it hands every paused flow back exactly
// once (answered, timed out or drained) and never looks inside a Handle. A plain value without
// locking, to be used from one serial queue.
template <class Handle>
class PromptCoordinator {
public:
    using Key = PromptKey;
    using Enqueue = PromptEnqueue;

    struct PausedFlow {
        UUID id;  // the flow's event id
        Handle handle;
        Date deadline;
    };
    struct Pending {
        PromptRequest request;
        std::vector<PausedFlow> flows;  // in the order they joined
    };
    struct Expiry {
        std::vector<Handle> handles;  // flows whose time is up
        std::vector<Key> timedOut;    // prompts whose request deadline passed
    };

    // Adds a paused flow: it opens a prompt for its key, or joins the one already open (whose
    // request and deadline stay as they were).
    Enqueue enqueue(const FlowEvent& event, Handle handle, Date requestDeadline, Date flowDeadline) {
        auto key = Key::of(event);
        if (auto open = pending_.find(key); open != pending_.end()) {
            open->second.flows.push_back(PausedFlow{event.id, std::move(handle), flowDeadline});
            return Enqueue::queued(std::move(key));
        }
        PromptRequest request{event, requestDeadline};
        Pending prompt{request, {}};
        prompt.flows.push_back(PausedFlow{event.id, std::move(handle), flowDeadline});
        pending_.emplace(key, std::move(prompt));
        return Enqueue::newPrompt(std::move(key), std::move(request));
    }

    // The answered prompt's flows, in join order; none when it is no longer open.
    std::vector<Handle> resolve(const Key& key) {
        auto open = pending_.find(key);
        if (open == pending_.end()) return {};
        auto handles = handlesOf(std::move(open->second.flows));
        pending_.erase(open);
        return handles;
    }

    // Flows whose own deadline is at or before `now`, and every flow of a prompt whose request
    // deadline is; such prompts close. A prompt may stay open with no flows left until its own
    // deadline.
    Expiry expire(Date now) {
        Expiry expiry;
        for (auto entry = pending_.begin(); entry != pending_.end();) {
            auto& [key, prompt] = *entry;
            std::vector<PausedFlow> waiting;
            for (auto& flow : prompt.flows) {
                if (flow.deadline <= now) {
                    expiry.handles.push_back(std::move(flow.handle));
                } else {
                    waiting.push_back(std::move(flow));
                }
            }
            if (prompt.request.deadline <= now) {
                for (auto& flow : waiting) expiry.handles.push_back(std::move(flow.handle));
                expiry.timedOut.push_back(key);
                entry = pending_.erase(entry);
            } else {
                prompt.flows = std::move(waiting);
                ++entry;
            }
        }
        return expiry;
    }

    // Every paused flow (each prompt's in join order); the book is empty afterwards.
    std::vector<Handle> drainAll() {
        std::vector<Handle> handles;
        for (auto& [key, prompt] : pending_) {
            for (auto& flow : prompt.flows) handles.push_back(std::move(flow.handle));
        }
        pending_.clear();
        return handles;
    }

    const std::unordered_map<Key, Pending>& pending() const { return pending_; }

private:
    static std::vector<Handle> handlesOf(std::vector<PausedFlow> flows) {
        std::vector<Handle> handles;
        handles.reserve(flows.size());
        for (auto& flow : flows) handles.push_back(std::move(flow.handle));
        return handles;
    }

    std::unordered_map<Key, Pending> pending_;
};

}  // namespace tolva
