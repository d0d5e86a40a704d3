/*
 * Checks version numbers and the update decisions built on them. Text is parsed into a list of
 * numbers, the lists are ordered part by part, and the first part that moved names the kind of
 * change. The update checks then combine version and build into an outcome, decide when an
 * automatic check is due, and compare a download with its digest. Times and builds are passed in,
 * so no test depends on the clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "updates/AppVersion.h"
#include "updates/UpdateCheck.h"

namespace tolva {
namespace {

using Kind = AppVersion::Kind;
using Parts = std::vector<std::int64_t>;

// Text that does not parse is reported as a test failure, but a default version is returned so
// that the calling test can go on.
AppVersion version(std::string_view text) {
    auto parsed = AppVersion::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(AppVersion{});
}

// Short versions are padded to three parts, so "1" becomes 1.0.0. A fourth part is kept for
// comparing but left out of the description. A plus sign and leading zeros are accepted, while
// spaces, empty parts, a minus sign and a fifth part are not. The largest signed 64-bit number
// parses, and one more is refused instead of wrapping.
TEST(AppVersion, ParsesOneToFourPlainNumbers) {
    const struct {
        const char* text;
        std::optional<Parts> parts;
        const char* description;
    } cases[] = {
        {"1", Parts{1, 0, 0}, "1.0.0"},
        {"2.1", Parts{2, 1, 0}, "2.1.0"},
        {"1.2.3", Parts{1, 2, 3}, "1.2.3"},
        {"1.2.3.4", Parts{1, 2, 3, 4}, "1.2.3"},
        {"+1.2", Parts{1, 2, 0}, "1.2.0"},
        {"01.002.0", Parts{1, 2, 0}, "1.2.0"},
        {"9223372036854775807.0", Parts{9223372036854775807, 0, 0}, "9223372036854775807.0.0"},
        {"", std::nullopt, ""},
        {"1..2", std::nullopt, ""},
        {"1.2.", std::nullopt, ""},
        {".1", std::nullopt, ""},
        {"1.a", std::nullopt, ""},
        {"1.-2", std::nullopt, ""},
        {" 1.2", std::nullopt, ""},
        {"1.2 ", std::nullopt, ""},
        {"1.2.3.4.5", std::nullopt, ""},
        {"1.+", std::nullopt, ""},
        {"1.0x2", std::nullopt, ""},
        {"9223372036854775808", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto parsed = AppVersion::parse(c.text);
        // Turns a failed parse into an empty optional, so one comparison covers both refused and
        // accepted text.
        EXPECT_EQ(parsed ? std::optional(parsed->parts) : std::nullopt, c.parts) << '"' << c.text << '"';
        if (parsed) {
            EXPECT_EQ(parsed->description(), c.description) << c.text;
        }
    }
}

TEST(AppVersion, OrdersPartByPart) {
    EXPECT_GT(version("1.10.0"), version("1.9.0"));
    EXPECT_LT(version("1.2.3"), version("1.2.3.0"));
    EXPECT_NE(version("1.2.3"), version("1.2.3.0"));
    EXPECT_EQ(version("1.2"), version("1.2.0"));
    EXPECT_LE(version("1.2.3"), version("1.2.3"));
    EXPECT_GE(version("2"), version("1.99.99.99"));
    const std::unordered_set<AppVersion> set = {version("1.2"), version("1.2.0"), version("1.2.0.0")};
    EXPECT_EQ(set.size(), 2u);
}

// A fourth part counts as a fix, even a zero one. An equal or older version has no kind, as with
// 0.9.
TEST(AppVersion, ChangeKindNamesTheFirstPartThatMoved) {
    const struct {
        const char* to;
        std::optional<Kind> kind;
    } cases[] = {
        {"2.0.0", Kind::major}, {"1.3.0", Kind::minor},  {"1.2.4", Kind::fix},    {"1.2.3.1", Kind::fix},
        {"1.2.3.0", Kind::fix}, {"1.2.3", std::nullopt}, {"1.2.2", std::nullopt}, {"0.9", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AppVersion::changeKind(version("1.2.3"), version(c.to)), c.kind) << c.to;
}

// Varies only version and build; the other fields are constant so that whole outcomes can be
// compared for equality.
AppRelease release(std::string_view text, std::int64_t build) {
    return AppRelease{
        version(text), build,  URL::fixed("https://updates.example.org/Sentora.dmg"), std::string(64, 'a'), "",
        "12",          Date{0}};
}

// The running app is 1.2.3 build 40. The build matters only between equal versions: 1.2.2 build 99
// is no update, while 1.3.0 build 1 is. A higher build of the same version is offered as a fix,
// although changeKind alone gives nothing for equal versions.
TEST(UpdateCheck, OutcomeComparesVersionThenBuild) {
    using UpdateCheck::Outcome;
    const auto current = version("1.2.3");
    const struct {
        AppRelease release;
        Outcome outcome;
    } cases[] = {
        {release("1.2.3", 41), Outcome::available(release("1.2.3", 41), Kind::fix)},
        {release("1.2.3", 40), Outcome::upToDate()},
        {release("1.2.3", 39), Outcome::upToDate()},
        {release("1.2.2", 99), Outcome::upToDate()},
        {release("1.3.0", 1), Outcome::available(release("1.3.0", 1), Kind::minor)},
        {release("1.2.3.0", 1), Outcome::available(release("1.2.3.0", 1), Kind::fix)},
        {release("3", 1), Outcome::available(release("3", 1), Kind::major)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpdateCheck::outcome(c.release, current, 40), c.outcome) << c.release.version.description();
    }
}

// Manual mode is never due here, not even without an earlier check, whereas automatic mode is then
// due at once. The day is inclusive: 86,399 seconds are too few and 86,400 are enough. A last
// check five seconds in the future does not make one due.
TEST(UpdateCheck, AutomaticChecksAreDueOnceADayHasPassed) {
    using UpdateCheck::Mode;
    const Date last{1'765'843'200};
    EXPECT_FALSE(UpdateCheck::isDue(Mode::manual, std::nullopt, last));
    EXPECT_FALSE(UpdateCheck::isDue(Mode::manual, last, last.addingSeconds(10 * 86'400)));
    EXPECT_TRUE(UpdateCheck::isDue(Mode::automatic, std::nullopt, last));
    EXPECT_FALSE(UpdateCheck::isDue(Mode::automatic, last, last.addingSeconds(86'399)));
    EXPECT_TRUE(UpdateCheck::isDue(Mode::automatic, last, last.addingSeconds(86'400)));
    EXPECT_FALSE(UpdateCheck::isDue(Mode::automatic, last, last.addingSeconds(-5)));
    EXPECT_EQ(rawValue(Mode::automatic), "automatic");
    EXPECT_EQ(fromRawValue<Mode>("manual"), Mode::manual);
}

// The digest is the SHA-256 of the four bytes "test". It is compared as text, so the same value in
// capitals fails, as do a digest one digit short and a file cut to "tes".
TEST(UpdateCheck, DownloadMustHashToTheLowerCaseDigest) {
    const std::string file = "test";
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    const std::string digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    EXPECT_TRUE(UpdateCheck::verifyDownload(bytes, digest));
    EXPECT_FALSE(
        UpdateCheck::verifyDownload(bytes, "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08"));
    EXPECT_FALSE(UpdateCheck::verifyDownload(bytes.first(3), digest));
    EXPECT_FALSE(UpdateCheck::verifyDownload(bytes, digest.substr(0, 63)));
}

}  // namespace
}  // namespace tolva
