#include <gtest/gtest.h>

#include <random>

#include "json/JSON.h"
#include "risk/IPv4Set.h"
#include "support/Fixtures.h"
#include "threats/CISAKEV.h"
#include "threats/NVD.h"
#include "threats/SafeBrowsing.h"
#include "threats/ThreatIndex.h"

namespace tolva {
namespace {

// Every reader of downloaded text, fed each fixture cut at every length and then with random
// bytes overwritten: none may crash or read past its input (run under the sanitizer build).
void readEverything(std::string_view text) {
    ThreatIndex index;
    for (const auto& feed : ThreatFeed::builtIn()) index.build(text, feed);
    static_cast<void>(index.lookup("a.b.example.top", "203.0.113.9"));
    static_cast<void>(IPv4Set::parse(text).contains("203.0.113.9"));
    static_cast<void>(NVD::parseResponse(JSON::bytesOf(text)));
    static_cast<void>(CISAKEV::parse(JSON::bytesOf(text)));
    static_cast<void>(SafeBrowsing::parse(JSON::bytesOf(text)));
}

TEST(OutsideInput, TruncatedAndCorruptedFeedsAndAnswersAreReadSafely) {
    std::mt19937 random(20240611);
    for (const char* name : {"threats/feeds/urlhaus.txt", "threats/feeds/spamhaus-drop.txt",
                             "threats/feeds/openphish.txt", "threats/kev.json", "threats/nvd-cves.json"}) {
        const std::string text = testing::fixtureText(name);
        const std::size_t step = text.size() > 2000 ? 7 : 1;
        for (std::size_t length = 0; length <= text.size(); length += step) readEverything(text.substr(0, length));
        for (int round = 0; round < 50; ++round) {
            std::string corrupted = text;
            for (int i = 0; i < 8; ++i) corrupted[random() % corrupted.size()] = static_cast<char>(random() % 256);
            readEverything(corrupted);
        }
    }
}

}  // namespace
}  // namespace tolva
