#pragma once

#include "json/JSON.h"
#include "rules/Lifetime.h"
#include "rules/NetworkTypes.h"
#include "rules/RemoteMatcher.h"

namespace tolva {

// The user's (or the autopilot's) reply to a prompt: what to do, for how long, and for which
// destinations. A lifetime of `once` covers this connection only.
struct PromptAnswer {
    Action action = Action::deny;
    Lifetime lifetime = Lifetime::once();
    RemoteMatcher scope = RemoteMatcher::any();

    friend bool operator==(const PromptAnswer&, const PromptAnswer&) = default;
};

template <>
struct JSON::Coding<PromptAnswer> {
    static Value encode(const PromptAnswer& answer);
    static std::expected<PromptAnswer, Error> decode(const Value& value);
};

}  // namespace tolva
