#include "kernel/VerdictCache.h"

#include <arpa/inet.h>
#include <bpf/libbpf.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "OwnedDescriptor.h"
#include "foundation/Hashing.h"
#include "kernel/BPFRecords.h"
#include "kernel/SocketKey.h"
#include "kernel/UndecidedSockets.h"

namespace tolva {
namespace {

std::optional<UUID> ruleOf(const std::array<std::uint8_t, 16>& bytes) {
    if (bytes == std::array<std::uint8_t, 16>{}) return std::nullopt;
    return UUID(bytes);
}

IPAddress remoteAddress(const PacketTuple& tuple) {
    if (tuple.family == PacketTuple::Family::ipv4) {
        return IPAddress::v4({tuple.destination[0], tuple.destination[1], tuple.destination[2], tuple.destination[3]});
    }
    return IPAddress::v6(std::span<const std::uint8_t, 16>(tuple.destination));
}

}  // namespace

std::size_t VerdictCache::KeyHash::operator()(const Key& key) const noexcept {
    return hashValues(key.netns, std::hash<RecordedProgram>{}(key.program), key.protocol, static_cast<int>(key.family),
                      std::string_view(reinterpret_cast<const char*>(key.remote.data()), 16), key.port);
}

std::size_t VerdictCache::AddressHash::operator()(const IPAddress& address) const noexcept {
    return std::hash<IPAddress>{}(address);
}

std::expected<std::shared_ptr<VerdictCache>, std::string> VerdictCache::make(
    std::shared_ptr<const ConnectRecords> records, std::shared_ptr<const UndecidedSockets> sockets, int quietReads) {
    if (!records || !sockets) return std::unexpected("no connect or match programs");
    if (!records->answersVerdicts()) return std::unexpected("the connect programs record no programs");
    const auto netns = namespaceCookie();
    if (!netns) return std::unexpected(netns.error());
    auto stop = platform::StopSignal::make();
    if (!stop) return std::unexpected("cannot make the reader's stop signal: " + stop.error().message());
    return std::shared_ptr<VerdictCache>(
        new VerdictCache(std::move(records), std::move(sockets), *netns, std::move(*stop), quietReads));
}

VerdictCache::VerdictCache(std::shared_ptr<const ConnectRecords> records,
                           std::shared_ptr<const UndecidedSockets> sockets, std::uint64_t netns,
                           platform::StopSignal stop, int quietReads)
    : records_(std::move(records)),
      sockets_(std::move(sockets)),
      netns_(netns),
      quietReads_(quietReads),
      stop_(std::move(stop)) {}

VerdictCache::~VerdictCache() {
    stop();
    setGeneration(0);
}

void VerdictCache::remember(const RecordedProgram& program, const PacketTuple& tuple, bool allowed,
                            const std::optional<UUID>& rule, std::uint32_t generation, std::uint64_t stamp) {
    if (tuple.protocol != IPPROTO_TCP && tuple.protocol != IPPROTO_UDP) return;
    Key key{.netns = netns_,
            .program = program,
            .protocol = tuple.protocol,
            .family = tuple.family,
            .port = tuple.destinationPort};
    std::memcpy(key.remote.data(), tuple.destination.data(), tuple.family == PacketTuple::Family::ipv4 ? 4 : 16);
    const auto address = remoteAddress(tuple);
    std::lock_guard lock(mutex_);
    // A name learned since the decision looked may have changed it.
    if (names_.load() != stamp) return;
    // Everything kept is known by address; past the map's size the oldest gave way already.
    if (kept_ >= ConnectRecords::verdictCapacity) forgetAll();
    if (!records_->answer(key, allowed, rule, generation)) return;
    if (byAddress_[address].insert(key).second) ++kept_;
}

void VerdictCache::setGeneration(std::uint32_t generation) { records_->setGeneration(generation); }

void VerdictCache::namesLearned(std::span<const IPAddress> addresses) {
    std::lock_guard lock(mutex_);
    names_.fetch_add(1);
    for (const auto& address : addresses) {
        const auto found = byAddress_.find(address);
        if (found == byAddress_.end()) continue;
        for (const auto& key : found->second) records_->forget(key);
        kept_ -= found->second.size();
        byAddress_.erase(found);
    }
}

// Under `mutex_`.
void VerdictCache::forgetAll() {
    for (const auto& [address, keys] : byAddress_) {
        for (const auto& key : keys) records_->forget(key);
    }
    byAddress_.clear();
    kept_ = 0;
}

std::size_t VerdictCache::entries() const {
    std::lock_guard lock(mutex_);
    return kept_;
}

std::uint64_t VerdictCache::memoryBytes() const { return records_->verdictMemory() + sockets_->memoryBytes(); }

bool VerdictCache::sleeping() const { return sleeping_ && __atomic_load_n(sleeping_, __ATOMIC_SEQ_CST) != 0; }

void VerdictCache::start(Handler handler) {
    if (reader_.joinable()) return;
    handler_ = std::move(handler);
    ring_ = ring_buffer__new(
        sockets_->answersDescriptor(),
        [](void* context, void* data, std::size_t size) {
            static_cast<VerdictCache*>(context)->taken(data, size);
            return 0;
        },
        this, nullptr);
    if (!ring_) return;
    // The consumer's page and the producer's after it; the flag's value is the first of its page.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    positions_ = ::mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, sockets_->answersDescriptor(), 0);
    void* flag = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_SHARED, sockets_->sleepingDescriptor(), 0);
    if (positions_ == MAP_FAILED || flag == MAP_FAILED) {
        // Without them the reader cannot sleep safely: it reads on its timer for ever.
        if (positions_ != MAP_FAILED) ::munmap(positions_, 2 * page);
        if (flag != MAP_FAILED) ::munmap(flag, page);
        positions_ = nullptr;
    } else {
        sleeping_ = static_cast<std::uint32_t*>(flag);
    }
    reader_ = std::thread([this] { run(); });
}

void VerdictCache::stop() {
    if (!reader_.joinable()) return;
    stop_.raise();
    reader_.join();
    ring_buffer__free(ring_);
    ring_ = nullptr;
    if (positions_) {
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        ::munmap(positions_, 2 * page);
        ::munmap(sleeping_, page);
        positions_ = nullptr;
        sleeping_ = nullptr;
    }
}

void VerdictCache::taken(const void* data, std::size_t size) {
    if (size < sizeof(bpf::FlowAnswer)) return;
    bpf::FlowAnswer raw{};
    std::memcpy(&raw, data, sizeof raw);
    Answer answer;
    answer.allowed = raw.allowed != 0;
    answer.rule = ruleOf(raw.rule);
    answer.at = std::chrono::duration<double>(std::chrono::nanoseconds(raw.at)).count();
    auto& tuple = answer.tuple;
    tuple.family = raw.family == 6 ? PacketTuple::Family::ipv6 : PacketTuple::Family::ipv4;
    tuple.protocol = raw.protocol;
    tuple.source = raw.local;
    tuple.destination = raw.remote;
    tuple.sourcePort = ntohs(raw.localPort);
    tuple.destinationPort = ntohs(raw.remotePort);
    // A refusal carries its caller; a flow let through names its socket, whose caller the
    // connect records kept.
    auto owner = answer.allowed ? records_->owner(raw.cookie)
                                : std::optional(ConnectRecords::ownerOf(raw.tgid, raw.uid, raw.gid, raw.task));
    if (owner && owner->version) {
        answer.owner = FlowOwner{.pid = owner->tgid,
                                 .pidVersion = *owner->version,
                                 .uid = owner->uid,
                                 .gid = owner->gid,
                                 .socketCookie = raw.cookie,
                                 .program = owner->program};
    }
    batch_.push_back(std::move(answer));
}

namespace {

// Waits up to `timeout` milliseconds (-1: for ever) for the descriptors of `events`; false on an
// error other than an interruption.
bool waitFor(int events, int timeout) {
    std::array<epoll_event, 2> ready{};
    return ::epoll_wait(events, ready.data(), ready.size(), timeout) >= 0 || errno == EINTR;
}

}  // namespace

// The flag says the reader sleeps; set before the ring is looked at, so that an answer reserved
// too late to be seen here finds it set and wakes the reader (the kernel's exchange of the flag
// follows its reservation).
bool VerdictCache::sleepUntilAnswered(int events) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto* consumer = static_cast<const std::uint64_t*>(positions_);
    const auto* producer = reinterpret_cast<const std::uint64_t*>(static_cast<const char*>(positions_) + page);
    __atomic_exchange_n(sleeping_, 1, __ATOMIC_SEQ_CST);
    const bool waiting = __atomic_load_n(producer, __ATOMIC_ACQUIRE) != __atomic_load_n(consumer, __ATOMIC_ACQUIRE);
    const bool woken = waiting || waitFor(events, -1);
    __atomic_store_n(sleeping_, 0, __ATOMIC_SEQ_CST);
    return woken && !stop_.raised();
}

// No single answer wakes the reader while answers come: it empties the ring every interval, woken
// early only by a ring filling up (watched edge-triggered: each such wake-up ends one wait). Once
// a while has passed without answers it sleeps without a timer, and the next answer wakes it.
void VerdictCache::run() {
    const platform::OwnedDescriptor events(::epoll_create1(EPOLL_CLOEXEC));
    epoll_event ring{.events = EPOLLIN | EPOLLET, .data = {}};
    epoll_event stop{.events = EPOLLIN, .data = {}};
    if (events.get() < 0 || ::epoll_ctl(events.get(), EPOLL_CTL_ADD, sockets_->answersDescriptor(), &ring) != 0 ||
        ::epoll_ctl(events.get(), EPOLL_CTL_ADD, stop_.pollEntry().fd, &stop) != 0) {
        return;
    }
    int quiet = 0;
    while (!stop_.raised()) {
        if (quiet >= quietReads_ && positions_) {
            if (!sleepUntilAnswered(events.get())) return;
            quiet = 0;
        }
        if (!waitFor(events.get(), batchInterval) || stop_.raised()) return;
        ring_buffer__consume(ring_);
        if (batch_.empty()) {
            ++quiet;
            continue;
        }
        quiet = 0;
        handler_(std::exchange(batch_, {}));
    }
}

}  // namespace tolva
