// tolva-url-filter: answers a URL filter that asks for the prefilter of the blocked pages.
//
// Given the tag of the prefilter the caller holds (--tag), it prints one JSON object: the new
// prefilter ({"tag", "bitCount", "hashCount", "murmurSeed", "data": the bit array in base64}),
// or {"unchanged":true} when the caller's tag is that of the current list.

#include <openssl/evp.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "AppGroupContainer.h"
#include "Log.h"
#include "link/TolvaIDs.h"
#include "shields/URLFilterControlProvider.h"

namespace {

constexpr const char* usage =
    "usage: tolva-url-filter [--tag TAG]\n"
    "  --tag TAG  the tag of the prefilter the caller holds; it is answered with\n"
    "             {\"unchanged\":true} while the blocked pages stay the same\n";

// Reserves four characters for every three bytes begun, so 4 bytes need 4 * (6 / 3) = 8.
// EVP_EncodeBlock also writes a terminating zero, which lands on the string's own terminator and
// is not in the count it returns.
std::string base64(const std::vector<std::uint8_t>& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int written =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

// Without a default case the compiler can warn when a new failure has no text here.
const char* describe(tolva::URLBloomFilter::Failure failure) {
    switch (failure) {
        case tolva::URLBloomFilter::Failure::empty: return "it would hold no keys";
        case tolva::URLBloomFilter::Failure::badTolerance: return "its false-positive rate is out of range";
        case tolva::URLBloomFilter::Failure::tooLarge: return "it would be too large";
    }
    return "unknown failure";
}

// An empty optional means the caller's tag is still current. The ordered JSON type keeps the
// fields in the order they are set.
std::string answer(const std::optional<tolva::URLFilterPrefilter>& prefilter) {
    nlohmann::ordered_json object;
    if (!prefilter) {
        object["unchanged"] = true;
    } else {
        object["tag"] = prefilter->tag;
        object["bitCount"] = prefilter->bitCount;
        object["hashCount"] = prefilter->hashCount;
        object["murmurSeed"] = prefilter->murmurSeed;
        object["data"] = base64(prefilter->data);
    }
    return object.dump() + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tolva;
    std::optional<std::string> existingTag;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help") {
            std::fputs(usage, stdout);
            return 0;
        }
        // A --tag at the very end has no value and falls through to the error below. Otherwise the
        // next argument is taken whatever it looks like, and the last --tag given wins.
        if (argument == "--tag" && i + 1 < argc) {
            existingTag = argv[++i];
            continue;
        }
        std::fprintf(stderr, "tolva-url-filter: unexpected argument \"%s\"\n%s", argv[i], usage);
        return 2;
    }

    // Set up before the fetch, so that whatever is logged during it already follows these
    // settings.
    platform::configureLogging(platform::logOutputFromEnvironment(), TolvaIDs::logSubsystem);
    const auto prefilter = URLFilterControlProvider(platform::AppGroupContainer::current()).fetchPrefilter(existingTag);
    // Only a failure ends here, with status 1 where bad arguments give 2; an unchanged list is a
    // success and goes on to answer().
    if (!prefilter) {
        std::fprintf(stderr, "tolva-url-filter: the prefilter cannot be built: %s\n", describe(prefilter.error()));
        return 1;
    }
    const std::string text = answer(*prefilter);
    // Output is buffered, so a full disk or closed pipe may show only at the flush. Without that
    // check the program could report success for an answer that never arrived.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::perror("tolva-url-filter: standard output");
        return 1;
    }
    return 0;
}
