#include <time.h>

#include <chrono>

#include "FuzzTarget.h"
#include "inspection/PayloadInspector.h"

namespace {

// The finder runs on every peeked plain-text chunk: its time must grow with the input, never
// faster. A 64 KiB input that takes more processor time than this is a fault (sanitizers slow
// it about 4x).
#if defined(TOLVA_SANITIZED)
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

// Every pattern compiled and every table built before any input is timed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    constexpr std::string_view everyKind =
        "card=4111 1111 1111 1111&iban=DE89 3704 0044 0532 0130 00&password=hunter22&mail=ann@example.org"
        "&key=AKIAABCDEFGHIJKLMNOP";
    const auto bytes = tolva::fuzz::bytes(reinterpret_cast<const std::uint8_t*>(everyKind.data()), everyKind.size());
    (void)tolva::PayloadInspector::scan(bytes, tolva::PayloadInspector::standardLimit);
    (void)tolva::PayloadInspector::redacted(everyKind);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto start = threadTime();
    (void)PayloadInspector::scan(fuzz::bytes(data, size), PayloadInspector::standardLimit);
    fuzz::require(threadTime() - start < scanLimit, "a scan stays within its time limit");
    if (size <= 4096) (void)PayloadInspector::redacted(fuzz::text(data, size));
    return 0;
}
