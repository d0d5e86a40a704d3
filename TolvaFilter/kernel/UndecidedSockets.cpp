/*
 * Loads the BPF match programs and works their maps from user space. After load(), decide() writes
 * the decided map and sender() reads the senders map, both through zeroed keys whose bytes must
 * match the kernel's. whilePinned() picks or mounts a BPF file system and gives pinnedIn() a fresh
 * folder, where the programs stay pinned while the caller's callback runs. The object owns the
 * loaded programs and maps, so the descriptors it hands out last no longer than it does.
 */
#include "kernel/UndecidedSockets.h"

#include <arpa/inet.h>
#include <bpf/bpf.h>
#include <bpf/libbpf.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "UndecidedSockets.skel.h"
#include "kernel/BPFRecords.h"

namespace tolva {
namespace {

// Must match the senders map's key in the BPF program.
struct SenderKey {
    std::uint8_t family;
    // Spelled out so that the struct has no hidden padding: 1 + 3 + 16 + 16 + 2 + 2 makes 40
    // bytes.
    std::array<std::uint8_t, 3> unused;
    std::array<std::uint8_t, 16> source;
    std::array<std::uint8_t, 16> destination;
    std::uint16_t sourcePort;  // network byte order
    std::uint16_t destinationPort;
};

std::string failure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

std::expected<std::unique_ptr<UndecidedSockets>, std::string> UndecidedSockets::load() {
    libbpf_set_print(nullptr);  // its own diagnostics would go to stderr; the error says enough
    auto* programs = undecided_sockets__open_and_load();
    if (!programs) return std::unexpected(failure("cannot load the socket match programs", errno));
    void* count = ::mmap(nullptr, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), PROT_READ, MAP_SHARED,
                         bpf_map__fd(programs->maps.copies_made), 0);
    // A failed mapping does not fail the load: with the null pointer copiesMade() returns nothing
    // and the destructor skips the unmap.
    return std::unique_ptr<UndecidedSockets>(
        new UndecidedSockets(programs, count == MAP_FAILED ? nullptr : static_cast<const std::uint64_t*>(count)));
}

UndecidedSockets::~UndecidedSockets() {
    if (copiesMade_)
        ::munmap(const_cast<std::uint64_t*>(copiesMade_), static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)));
    undecided_sockets__destroy(programs_);
}

std::optional<std::uint64_t> UndecidedSockets::copiesMade() const {
    if (!copiesMade_) return std::nullopt;
    return __atomic_load_n(copiesMade_, __ATOMIC_ACQUIRE);
}

void UndecidedSockets::decide(std::uint64_t cookie, const PacketTuple& tuple) {
    // Zeroed first, because an IPv4 address fills only 4 bytes of the remote address and the rest
    // still count in the key.
    bpf::DecidedKey key{};
    key.cookie = cookie;
    const std::size_t length = tuple.family == PacketTuple::Family::ipv4 ? 4 : 16;
    std::memcpy(key.remote.data(), tuple.destination.data(), length);
    key.port = htons(tuple.destinationPort);
    const bpf::DecidedSocket decided{};
    // BPF_ANY adds the entry or overwrites the one there, so the same socket and remote end can be
    // decided again.
    bpf_map__update_elem(programs_->maps.decided, &key, sizeof key, &decided, sizeof decided, BPF_ANY);
}

int UndecidedSockets::decidedDescriptor() const { return bpf_map__fd(programs_->maps.decided); }

int UndecidedSockets::answersDescriptor() const { return bpf_map__fd(programs_->maps.answers); }

int UndecidedSockets::sleepingDescriptor() const { return bpf_map__fd(programs_->maps.answers_sleeping); }

std::uint64_t UndecidedSockets::memoryBytes() const { return bpf::memoryOf(answersDescriptor()); }

std::optional<std::uint64_t> UndecidedSockets::sender(const PacketTuple& tuple) const {
    SenderKey key{};
    const bool v4 = tuple.family == PacketTuple::Family::ipv4;
    key.family = v4 ? 4 : 6;
    std::memcpy(key.source.data(), tuple.source.data(), v4 ? 4 : 16);
    std::memcpy(key.destination.data(), tuple.destination.data(), v4 ? 4 : 16);
    key.sourcePort = htons(tuple.sourcePort);
    key.destinationPort = htons(tuple.destinationPort);
    std::uint64_t cookie = 0;
    // Every look-up failure, not just an absent key, comes back as no sender.
    if (bpf_map__lookup_elem(programs_->maps.senders, &key, sizeof key, &cookie, sizeof cookie, 0) != 0) {
        return std::nullopt;
    }
    return cookie;
}

std::expected<void, std::string> UndecidedSockets::pinnedIn(
    const std::string& folder, const std::function<std::expected<void, std::string>(const Pins& pins)>& write) const {
    const std::filesystem::path root(folder);
    const Pins pins{(root / "new").string(), (root / "established").string(), (root / "copies").string()};
    std::expected<void, std::string> written;
    // The first pin that fails skips the others and `write`, and errno is read before the unlinks
    // can change it. The unlinks run on both paths; for a pin never made they simply fail.
    if (bpf_program__pin(programs_->progs.undecided_or_orphan, pins.newOrOrphan.c_str()) != 0 ||
        bpf_program__pin(programs_->progs.undecided_socket, pins.established.c_str()) != 0 ||
        bpf_program__pin(programs_->progs.counted_copy, pins.copyCounted.c_str()) != 0) {
        written = std::unexpected(failure("cannot pin the match programs", errno));
    } else {
        written = write(pins);
    }
    // The rules hold the programs themselves: the pins can go.
    ::unlink(pins.newOrOrphan.c_str());
    ::unlink(pins.established.c_str());
    ::unlink(pins.copyCounted.c_str());
    return written;
}

std::expected<void, std::string> UndecidedSockets::whilePinned(
    const std::function<std::expected<void, std::string>(const Pins& pins)>& write) const {
    // The machine's own BPF file system, when the service manager mounted one: a confined
    // service may not mount one of its own.
    struct statfs mounted {};
    // The path can exist with no BPF file system mounted on it, so its type is checked: programs
    // can be pinned only in that type.
    if (::statfs(machineFileSystem, &mounted) == 0 && mounted.f_type == BPF_FS_MAGIC) {
        std::string folder = std::string(machineFileSystem) + "/tolva-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            return std::unexpected(failure("cannot make a folder for the match programs", errno));
        }
        // pinnedIn() removes its pins before it returns, which the rmdir relies on: it takes only
        // an empty folder.
        auto written = pinnedIn(folder, write);
        ::rmdir(folder.c_str());
        return written;
    }
    char folder[] = "/tmp/tolva-bpf-XXXXXX";
    if (!::mkdtemp(folder)) return std::unexpected(failure("cannot make a folder for the match programs", errno));
    std::expected<void, std::string> written;
    // The mount covers the temporary folder; if it fails, `write` never runs and the folder is
    // still removed below.
    if (::mount("bpf", folder, "bpf", MS_NOSUID | MS_NODEV | MS_NOEXEC, "mode=0700") != 0) {
        written = std::unexpected(failure("cannot mount a file system for the match programs", errno));
    } else {
        // The mount must come off before the folder under it can go; MNT_DETACH takes it out of
        // the tree at once, even while in use.
        written = pinnedIn(folder, write);
        ::umount2(folder, MNT_DETACH);
    }
    ::rmdir(folder);
    return written;
}

}  // namespace tolva
