// The second process of the concurrency tests, writing as the filter does: it expires rules at
// start, then replaces the rules table and stores its settings, one transaction at a time,
// while the test process writes traffic to the same file. The last settings stored carry
// prompt deadline <transactions - 1>. Usage: tolvastore-test-writer <database file> <transactions>
// Prints "ready" once the database is open; exits non-zero at the first failed write.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/TolvaDatabase.h"
#include "flow/ProcessInfoProbe.h"

namespace {

tolva::Rule ruleNumbered(int number) {
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.remote = tolva::RemoteMatcher::host("host" + std::to_string(number) + ".example");
    rule.createdAt = tolva::Date{static_cast<double>(number)};
    return rule;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <database file> <transactions>\n", argv[0]);
        return 2;
    }
    const int transactions = std::atoi(argv[2]);
    auto database = tolva::TolvaDatabase::open(argv[1]);
    if (!database) {
        std::fprintf(stderr, "open: %s\n", database.error().message.c_str());
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    if (auto expired = (*database)->expireRules({tolva::ProcessInfoProbe::bootTime(), std::nullopt},
                                                tolva::LifetimeContext::system());
        !expired) {
        std::fprintf(stderr, "expire: %s\n", expired.error().message.c_str());
        return 1;
    }
    for (int i = 0; i < transactions; ++i) {
        tolva::FilterSettings settings;
        settings.promptDeadline = i;
        auto written = i % 2 == 0 ? (*database)->replaceRules(std::vector{ruleNumbered(i), ruleNumbered(i + 1)})
                                  : (*database)->saveFilterSettings(settings);
        if (!written) {
            std::fprintf(stderr, "write %d: %s\n", i, written.error().message.c_str());
            return 1;
        }
    }
    return 0;
}
