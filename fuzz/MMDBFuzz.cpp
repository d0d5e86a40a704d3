#include "FuzzTarget.h"
#include "geo/MMDBGeoResolver.h"
#include "geo/MMDBReader.h"

// A location database file, damaged or forged: opening it and placing addresses with it, as the
// resolver does for both of its databases, must end in an answer or an error, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    auto reader = MMDBReader::fromBytes({data, data + size});
    if (!reader) return 0;
    const auto shared = std::make_shared<const MMDBReader>(std::move(*reader));
    for (const char* text : {"1.2.3.4", "81.2.69.160", "2001:db8::1", "::ffff:8.8.8.8", "255.255.255.255", "::"}) {
        const auto address = IPAddress::parse(text);
        (void)shared->value(*address);
        if (const auto record = shared->record(*address); record && *record) {
            (void)shared->path(**record, {"country", "iso_code"});
            (void)shared->decode(**record);
        }
    }
    const MMDBGeoResolver resolver(shared, shared, GeoResult{});
    for (const char* text : {"81.2.69.160", "2001:db8::1", "175.16.199.1"}) (void)resolver.resolve(text);
    return 0;
}
