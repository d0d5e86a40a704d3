/*
 * Answers reverse look-ups from a cache, from the resolver, or with no name when the limit of
 * running look-ups is reached. A finished look-up writes its result into the shared state and
 * frees its slot before the caller's answer runs. The cache and the count have no lock, so
 * look-ups and answers must stay on one thread; the threaded resolver keeps to this by posting its
 * result back through the GUI queue.
 */
#include "connections/ReverseDNS.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <QThreadPool>
#include <array>
#include <cstring>

#include "foundation/Unicode.h"
#include "scheduling/GuiQueue.h"
#include "scheduling/Scheduler.h"

namespace sentora {

// Held by shared pointer so that a look-up still running can tell whether its owner is gone. In
// the cache, an entry without a name means the look-up finished and found none; an address with no
// entry has no finished look-up.
struct ReverseDNS::State {
    std::unordered_map<std::string, std::optional<std::string>> cache;
    int inFlight = 0;
};

ReverseDNS::ReverseDNS(std::unique_ptr<Resolver> resolver, Scheduler& scheduler)
    : resolver_(std::move(resolver)), scheduler_(scheduler), state_(std::make_shared<State>()) {}

ReverseDNS::~ReverseDNS() = default;

int ReverseDNS::inFlight() const { return state_->inFlight; }

void ReverseDNS::lookup(const std::string& address, Answer answer) {
    auto& state = *state_;
    std::optional<std::string> known;
    if (const auto cached = state.cache.find(address); cached != state.cache.end()) {
        known = cached->second;
    } else if (state.inFlight < maxInFlight) {
        // Counted before the resolver is called, since its callback takes the count down again.
        state.inFlight += 1;
        // A weak pointer, so a late result doesn't keep the state alive; the caller's answer still
        // runs after the owner is destroyed.
        std::weak_ptr<State> weak = state_;
        resolver_->resolve(address, [weak, address, answer = std::move(answer)](std::optional<std::string> name) {
            if (auto alive = weak.lock()) {
                alive->cache[address] = name;
                alive->inFlight -= 1;
            }
            answer(std::move(name));
        });
        return;
    }
    // Cached, or refused because enough are running (not cached, never asked again by the store).
    scheduler_.after(0, [answer = std::move(answer), known = std::move(known)] { answer(known); });
}

std::optional<std::string> ReverseDNS::resolve(std::string_view address) {
    const std::string text(address);
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (text.find(':') != std::string::npos) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(storage);
        v6.sin6_family = AF_INET6;
        if (::inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) != 1) return std::nullopt;
        length = sizeof(sockaddr_in6);
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(storage);
        v4.sin_family = AF_INET;
        if (::inet_pton(AF_INET, text.c_str(), &v4.sin_addr) != 1) return std::nullopt;
        length = sizeof(sockaddr_in);
    }
    std::array<char, NI_MAXHOST> host{};
    // NI_NAMEREQD makes an address without a name fail here; otherwise the call would hand back
    // the numeric address as if it were a name.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&storage), length, host.data(), host.size(), nullptr, 0,
                      NI_NAMEREQD) != 0) {
        return std::nullopt;
    }
    return tolva::unicode::repairingUTF8(std::string_view(host.data(), ::strnlen(host.data(), host.size())));
}

void ThreadedReverseResolver::resolve(std::string address, ReverseDNS::Answer answer) {
    QThreadPool::globalInstance()->start([gui = gui_, address = std::move(address), answer = std::move(answer)] {
        gui->post([answer, name = ReverseDNS::resolve(address)] { answer(name); });
    });
}

}  // namespace sentora
