/*
 * Turns each call arriving on a connection into a call on the provider, which is looked up afresh
 * every time through the weakly held server. Payloads are decoded before that lookup, so the
 * provider receives typed values and never raw bytes. Registration is the exception: it goes to
 * the server itself, together with the connection it came in on. The object keeps no state between
 * calls beyond its two weak references.
 */
#include "service/FilterService.h"

#include <string>

#include <spdlog/spdlog.h>

#include "Log.h"
#include "json/JSON.h"
#include "link/FilterStatus.h"
#include "rules/Rule.h"
#include "service/ExtensionXPCServer.h"
#include "settings/ContentFilterConfiguration.h"
#include "settings/FilterSettings.h"
#include "shields/ShieldSet.h"

namespace tolva {
namespace {

// A push that does not decode changes nothing; the log says so, since its sender is not told.
void refusePush(std::string_view what, std::string_view why) {
    platform::logger("filter-xpc")->error("refused the application's {}: {}", what, why);
}

}  // namespace

FilterService::FilterService(std::weak_ptr<ExtensionXPCServer> server,
                             std::weak_ptr<platform::LinkConnection> connection)
    : server_(std::move(server)), connection_(std::move(connection)) {}

// Null when either the server or its provider is gone; callers hold the returned pointer for the
// length of their call, so the provider cannot vanish midway.
std::shared_ptr<FilterServiceDelegate> FilterService::delegate() const {
    auto server = server_.lock();
    return server ? server->delegate() : nullptr;
}

void FilterService::registerWithReply(Reply<bool> reply) {
    auto server = server_.lock();
    auto connection = connection_.lock();
    // The server's result is the provider's health, so false can also mean that the registration
    // succeeded but the provider is unhealthy or gone.
    reply(server && connection ? server->registerClient(connection) : false);
}

void FilterService::rulesDidChange(Bytes rules) {
    auto decoded = JSON::decodeOrError<std::vector<Rule>>(rules);
    // One undecodable payload refuses the whole list, so the rules in force are never replaced by
    // part of a push.
    if (!decoded) return refusePush("rules", decoded.error().message);
    if (auto provider = delegate()) provider->rulesDidChange(std::move(*decoded));
}

void FilterService::settingsDidChange(Bytes settings) {
    auto decoded = JSON::decodeOrError<FilterSettings>(settings);
    if (!decoded) return refusePush("settings", decoded.error().message);
    if (auto provider = delegate()) provider->settingsDidChange(std::move(*decoded));
}

void FilterService::setDefaultAction(bool allow) {
    // Carries the one value instead of whole settings, so a caller with an outdated copy cannot
    // overwrite the other settings.
    if (auto provider = delegate()) provider->defaultActionDidChange(allow);
}

void FilterService::snapshotWithReply(Reply<Bytes> reply) {
    auto provider = delegate();
    // An empty list can mean no open flows or no provider; the caller cannot tell which.
    reply(JSON::encode(provider ? provider->openFlows() : std::vector<FlowEvent>{}));
}

void FilterService::shieldsDidChange(Bytes shieldFile) {
    auto decoded = ShieldSet::decode(shieldFile);
    if (!decoded) return refusePush("shields", "not a shield file");
    if (auto provider = delegate()) provider->shieldsDidChange(std::move(*decoded));
}

void FilterService::filterConfigurationWithReply(Reply<Bytes> reply) {
    // Without a provider nothing is known: the reply is dropped and the caller gets an error.
    if (auto provider = delegate()) reply(JSON::encode(provider->filterConfiguration()));
}

void FilterService::statusWithReply(Reply<Bytes> reply) {
    // As above: without a provider the caller gets an error, never a status that claims nothing.
    if (auto provider = delegate()) reply(JSON::encode(provider->status()));
}

// The reply carries text: empty bytes mean the configuration was kept, anything else is the reason
// it was not.
void FilterService::saveFilterConfiguration(Bytes configuration, Reply<Bytes> reply) {
    // Borrows `reply` by reference, so it may only be used before the move below; both early
    // returns come ahead of it.
    const auto failure = [&reply](std::string_view why) { reply(Bytes(why.begin(), why.end())); };
    auto decoded = JSON::decode<ContentFilterConfiguration>(configuration);
    if (!decoded) return failure("the filter configuration does not decode");
    auto provider = delegate();
    if (!provider) return failure("the filter is stopping");
    // The reply moves into the completion and is sent when the provider finishes, which may be
    // after this method has returned. The lambda is mutable so that it can call the reply it owns.
    provider->filterConfigurationDidChange(std::move(*decoded),
                                           [reply = std::move(reply)](std::optional<std::string> why) mutable {
                                               reply(why ? Bytes(why->begin(), why->end()) : Bytes{});
                                           });
}

}  // namespace tolva
