/*
 * Builds a flow's context either from separate values, whose texts it moves into shared storage,
 * or from an event, whose texts it only views. Each setter gives the context fresh texts, changes
 * them there, then points the views at them and derives the address and normalized host again.
 */
#include "flow/FlowContext.h"

#include "hosts/HostInput.h"

namespace tolva {

FlowContext::FlowContext(AppIdentity owner, std::int32_t processID, std::optional<std::string> remoteHost,
                         std::string remoteIP, std::uint16_t port, NetProto protocol, Direction flowDirection,
                         std::optional<std::string> resolvedHost, Date began)
    : pid(processID), remotePort(port), proto(protocol), direction(flowDirection), date(began) {
    auto texts = std::make_shared<Texts>(
        Texts{std::move(owner), std::move(remoteHost), std::move(resolvedHost), std::move(remoteIP)});
    show(*texts);
    // Moving the pointer leaves the texts where they are, so the views taken just above stay
    // valid.
    texts_ = std::move(texts);
    deriveAddress();
    deriveNormalizedHost();
}

FlowContext::FlowContext(const FlowEvent& event)
    : pid(event.pid),
      remotePort(event.remotePort),
      proto(event.proto),
      direction(event.direction),
      date(event.timestamp),
      app_(&event.app),
      remoteHost_(event.remoteHost),
      resolvedHost_(event.resolvedHost),
      remoteIP_(event.remoteIP) {
    deriveAddress();
    deriveNormalizedHost();
}

std::optional<std::string_view> FlowContext::normalizedHost() const {
    // The copy is read from this object at each call: in a copied context, normalizedView_ would
    // still point into the source's normalizedCopy_.
    if (normalizedIsCopy_) return normalizedCopy_;
    return normalizedView_;
}

void FlowContext::setRemoteHost(std::optional<std::string> host) {
    ownTexts().remoteHost = std::move(host);
    showOwnTexts();
}

void FlowContext::setResolvedHost(std::optional<std::string> host) {
    ownTexts().resolvedHost = std::move(host);
    showOwnTexts();
}

void FlowContext::setRemoteIP(std::string ip) {
    ownTexts().remoteIP = std::move(ip);
    showOwnTexts();
}

FlowContext::Texts& FlowContext::ownTexts() {
    // Copied even when not shared: its copies keep showing the texts they were made with.
    auto texts = std::make_shared<Texts>(Texts{
        *app_,
        remoteHost_ ? std::optional<std::string>(*remoteHost_) : std::nullopt,
        resolvedHost_ ? std::optional<std::string>(*resolvedHost_) : std::nullopt,
        std::string(remoteIP_),
    });
    // The old texts may be released here, so the new ones had to be copied out first. The views
    // stay stale until showOwnTexts runs.
    texts_ = texts;
    return *texts;
}

void FlowContext::showOwnTexts() {
    show(*texts_);
    // Both derived views may point into the texts just replaced.
    deriveAddress();
    deriveNormalizedHost();
}

void FlowContext::show(const Texts& texts) {
    app_ = &texts.app;
    remoteHost_ = texts.remoteHost;
    resolvedHost_ = texts.resolvedHost;
    remoteIP_ = texts.remoteIP;
}

void FlowContext::deriveAddress() { address_ = IPAddress::parse(remoteIP_); }

void FlowContext::deriveNormalizedHost() {
    // Only an absent remote host falls through to the resolved one; a present but empty one still
    // wins.
    const auto host = remoteHost_ ? remoteHost_ : resolvedHost_;
    normalizedIsCopy_ = false;
    normalizedView_.reset();
    if (!host) return;
    normalizedView_ = HostInput::normalizedHost(*host, normalizedCopy_);
    // The data pointer tells whether the result lies in normalizedCopy_ or views the host itself.
    normalizedIsCopy_ = normalizedView_->data() == normalizedCopy_.data();
}

}  // namespace tolva
