#include <time.h>

#include <chrono>

#include "FuzzTarget.h"
#include "inspection/PayloadInspector.h"

namespace {

// The finder runs on every peeked plain-text chunk: its time must grow with the input, never
// faster. A 64 KiB input that takes more processor time than this is a fault (sanitizers slow
// it about 4x).
#if defined(__SANITIZE_ADDRESS__)
constexpr auto scanLimit = std::chrono::milliseconds(200);
#else
constexpr auto scanLimit = std::chrono::milliseconds(50);
#endif

// Processor time of this thread: a busy machine does not stretch it.
std::chrono::nanoseconds threadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto start = threadTime();
    (void)PayloadInspector::scan(fuzz::bytes(data, size), PayloadInspector::standardLimit);
    fuzz::require(threadTime() - start < scanLimit, "a scan stays within its time limit");
    if (size <= 4096) (void)PayloadInspector::redacted(fuzz::text(data, size));
    return 0;
}
