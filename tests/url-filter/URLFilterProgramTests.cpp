/*
 * Runs the built program as a child process and compares its answers with what
 * URLFilterControlProvider computes in the test process from the same data. The fixture's
 * temporary folder is the shared state: container() opens it directly, while run() passes it to
 * the child through TOLVA_GROUP_DIR, so a list must be saved before run() is called. Standard
 * output, standard error and exit status are kept apart, because the answer and the log lines go
 * to different streams.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "shields/BlockedPagesShared.h"
#include "shields/URLFilterControlProvider.h"
#include "support/PipedProcess.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

// The URL filter's program as a caller runs it: the tag it holds in, the answer on standard output.
namespace tolva {
namespace {

using Json = nlohmann::json;

// Shifts in six bits per character and takes out a byte once eight are waiting. "TWE=" gives 'M'
// after the W with four bits left, then 'a' after the E; the last two bits are dropped at the
// padding.
std::vector<std::uint8_t> fromBase64(std::string_view text) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        bits = (bits << 6) | static_cast<std::uint32_t>(alphabet.find(c));
        if ((count += 6) >= 8) bytes.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
    }
    return bytes;
}

struct ProgramRun {
    int status;
    std::string output;
    std::string errors;
};

class URLFilterProgramTest : public ::testing::Test {
protected:
    platform::AppGroupContainer container() const {
        return platform::AppGroupContainer(folder_.path(), "/nonexistent");
    }
    ProgramRun run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), TOLVA_URL_FILTER);
        // The name without "=" removes JOURNAL_STREAM, which systemd sets for services that log to
        // the journal, so the child does not inherit it from the test's surroundings.
        testing::PipedProcess process(arguments, {"TOLVA_GROUP_DIR=" + folder_.path().string(), "JOURNAL_STREAM"});
        process.closeInput();
        ProgramRun result;
        // Both pipes are read to their end before the wait, since a child blocked on a full pipe
        // would not exit.
        result.output = process.remainingOutput();
        result.errors = process.remainingErrors();
        result.status = process.wait();
        return result;
    }

private:
    testing::TemporaryFolder folder_;
};

TEST_F(URLFilterProgramTest, AnswersWithThePrefilterOrUnchanged) {
    BlockedPagesFile file;
    BlockedPagesShared::add("https://shop.test/Deals", Date{1'750'000'000}, file);
    ASSERT_TRUE(BlockedPagesShared::save(file, container()));
    // The outer value tells success from failure, the inner one a new prefilter from an unchanged
    // one. With no tag to match, both must be present.
    const auto expected = URLFilterControlProvider(container()).fetchPrefilter(std::nullopt);
    ASSERT_TRUE(expected && *expected);

    const ProgramRun fresh = run({});
    EXPECT_EQ(fresh.status, 0) << fresh.errors;
    // With exceptions turned off, bad JSON yields a discarded value, which the next check reports
    // together with the raw text.
    const Json answer = Json::parse(fresh.output, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << fresh.output;
    EXPECT_EQ(answer.value("tag", ""), (*expected)->tag);
    EXPECT_EQ(answer.value("bitCount", 0), (*expected)->bitCount);
    EXPECT_EQ(answer.value("hashCount", 0), (*expected)->hashCount);
    EXPECT_EQ(answer.value("murmurSeed", 0u), (*expected)->murmurSeed);
    EXPECT_EQ(fromBase64(answer.value("data", "")), (*expected)->data);
    EXPECT_NE(fresh.errors.find("urlfilter info: URL filter: prefilter with 4 page keys"), std::string::npos)
        << fresh.errors;

    const ProgramRun held = run({"--tag", (*expected)->tag});
    EXPECT_EQ(held.status, 0) << held.errors;
    EXPECT_EQ(held.output, "{\"unchanged\":true}\n");
    EXPECT_EQ(held.errors, "");

    // A tag that differs from the current one must bring the whole prefilter again, not an error.
    const ProgramRun old = run({"--tag", "1-29-21-2166136261-0"});
    EXPECT_EQ(Json::parse(old.output, nullptr, false).value("tag", ""), (*expected)->tag);
}

// Nothing is saved in the folder beforehand, and the program must still succeed with a prefilter.
TEST_F(URLFilterProgramTest, AnEmptyListIsReportedAsNoPageKeys) {
    const ProgramRun empty = run({});
    EXPECT_EQ(empty.status, 0) << empty.errors;
    EXPECT_TRUE(Json::parse(empty.output, nullptr, false).value("tag", "").starts_with("1-29-21-2166136261-"));
    EXPECT_NE(empty.errors.find("URL filter: prefilter with 0 page keys"), std::string::npos) << empty.errors;
}

TEST_F(URLFilterProgramTest, RefusesArgumentsItDoesNotKnow) {
    // The second case is a known option without its value, which must be refused like an unknown
    // one.
    for (const auto& arguments : {std::vector<std::string>{"--tags", "x"}, std::vector<std::string>{"--tag"}}) {
        const ProgramRun refused = run(arguments);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.output, "");
        EXPECT_TRUE(refused.errors.starts_with("tolva-url-filter: unexpected argument")) << refused.errors;
    }
}

}  // namespace
}  // namespace tolva
