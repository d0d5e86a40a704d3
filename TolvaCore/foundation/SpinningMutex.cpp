#include "foundation/SpinningMutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolva {
namespace {

long futex(std::atomic<std::uint32_t>& word, int operation, std::uint32_t value) {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
    return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), operation | FUTEX_PRIVATE_FLAG, value, nullptr,
                   nullptr, 0);
}

}  // namespace

// Returns at once when the word is no longer `contended`, and on any wake-up: the caller
// tries again either way.
void SpinningMutex::sleepWhileContended() { futex(state_, FUTEX_WAIT, contended); }

void SpinningMutex::wakeOne() { futex(state_, FUTEX_WAKE, 1); }

}  // namespace tolva
