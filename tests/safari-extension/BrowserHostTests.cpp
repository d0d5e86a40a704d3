/*
 * Runs the native messaging host as a child process and talks to it over pipes. A framed message
 * goes in, the host reads the list of blocked pages from a shared folder, leaves a status file
 * there and answers with the page keys or an error. Each test gets its own folder, so files
 * prepared before a message decide the answer, and the status can be read once the answer has
 * arrived. Closing the input ends the host, and its exit status tells whether the input stopped
 * between messages or inside one.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>

#include "foundation/Date.h"
#include "foundation/InternetDateTime.h"
#include "shields/BlockedPagesShared.h"
#include "support/PipedProcess.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

// The native host as a browser runs it: its own process, messages on a pipe, each a 32-bit
// length in the machine's byte order and then JSON.
namespace tolva {
namespace {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// 1 MiB, which is 1048576 bytes. The tests use it for answers from the host and also for messages
// to it.
constexpr std::size_t browserLimit = 1024 * 1024;

// A stated length replaces the real one, to build messages that promise more bytes than they
// carry.
Bytes framed(std::string_view body, std::optional<std::uint32_t> statedLength = std::nullopt) {
    const std::uint32_t length = statedLength.value_or(static_cast<std::uint32_t>(body.size()));
    Bytes bytes(4 + body.size());
    std::memcpy(bytes.data(), &length, 4);
    std::copy(body.begin(), body.end(), bytes.begin() + 4);
    return bytes;
}

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns one running host. The process starts in the constructor with the group folder in its
// environment, and several messages can go to the same process in turn.
class BrowserHost {
public:
    explicit BrowserHost(const std::filesystem::path& group)
        : process_({TOLVA_BROWSER_HOST, "chrome-extension://jpdjkgbkdlojjhpiddejclnmjboinmpp/"},
                   {"TOLVA_GROUP_DIR=" + group.string()}) {}

    bool write(const Bytes& bytes) { return process_.write(bytes); }
    bool send(std::string_view json) { return write(framed(json)); }
    // The next answer, read as a browser reads it; a discarded value when none comes.
    Json answer() {
        const auto prefix = process_.read(4);
        if (!prefix) return Json(Json::value_t::discarded);
        std::uint32_t length;
        std::memcpy(&length, prefix->data(), 4);
        // A browser would refuse a longer answer, so the limit is checked for each answer any test
        // reads, errors included.
        EXPECT_LE(length, browserLimit);
        const auto body = process_.read(length);
        if (!body) return Json(Json::value_t::discarded);
        // With exceptions turned off, broken JSON gives a discarded value, which then fails the
        // caller's comparison instead of ending the test program.
        return Json::parse(body->begin(), body->end(), nullptr, false);
    }
    // Takes the next answer in the pipe, so earlier messages must have had their answers read
    // first.
    Json pagesFor(std::string_view json) {
        EXPECT_TRUE(send(json));
        return answer();
    }
    testing::PipedProcess& process() { return process_; }

private:
    testing::PipedProcess process_;
};

// The explicit vector makes an empty list of keys an empty JSON array.
Json pages(std::initializer_list<std::string> keys) { return Json{{"pages", std::vector<std::string>(keys)}}; }

class BrowserHostTest : public ::testing::Test {
protected:
    std::filesystem::path group() const { return folder_.path() / "group"; }
    std::filesystem::path pagesFile() const { return group() / "blocked-pages.json"; }
    std::filesystem::path statusFile() const { return group() / "safari-extension-status.json"; }
    // Creates the folder when needed, so a test can start the host before the folder exists.
    void writePages(std::string_view text) const {
        std::filesystem::create_directories(group());
        std::ofstream(pagesFile(), std::ios::binary | std::ios::trunc) << text;
    }

private:
    testing::TemporaryFolder folder_;
};

TEST_F(BrowserHostTest, AnswersEveryMessageWithTheKeysOfTheFileAsItIsThen) {
    auto decomposed = [](int count) {  // "é" as "e" and a combining accent: one character, three bytes
        std::string text;
        for (int i = 0; i < count; ++i) text += "e\xCC\x81";
        return text;
    };
    // "a.test/" has 7 characters, so this key has 512 and is the longest accepted. The decomposed
    // key also has 512 characters but takes 7 + 3 * 505 = 1522 bytes, so the limit must count
    // characters as a reader sees them, neither bytes nor code points.
    const std::string longest = "a.test/" + std::string(505, 'p');
    const std::string tooLong = longest + "p";
    const std::string longestDecomposed = "a.test/" + decomposed(505);
    const std::string tooLongDecomposed = longestDecomposed + decomposed(1);
    const Json keys = Json::array({longest, tooLong, longestDecomposed, tooLongDecomposed, ""});
    Json lengths{{"version", 1}, {"pages", Json::array()}};
    for (const auto& key : keys) lengths["pages"].push_back({{"key", key}, {"added", "2026-12-16T16:20:05Z"}});

    // A list holding something that is no object is rejected as a whole, while an object with a
    // missing or unusable key is merely left out. Order and duplicates are kept, and so "a.test/x"
    // comes back twice.
    const std::pair<std::string, Json> cases[] = {
        {"", pages({})},
        {"not JSON", pages({})},
        {"[]", pages({})},
        {"{}", pages({})},
        {R"({"pages":{"key":"a.test/x"}})", pages({})},
        {R"({"pages":[{"key":"a.test/x"},"b.test/y"]})", pages({})},
        {R"({"version":1,"pages":[{"key":"a.test/x","added":"2026-12-16T16:20:05Z"},{"added":"2026-12-16T16:20:05Z"},
             {"key":7},{"key":null},{"key":"b.test/y","asWritten":"b.test/Y","extra":[1]},{"key":"a.test/x"}]})",
         pages({"a.test/x", "b.test/y", "a.test/x"})},
        {lengths.dump(), Json{{"pages", {longest, longestDecomposed}}}},
    };
    // One process serves all the cases, so the host has to read the file anew for each message
    // instead of keeping what it saw first.
    BrowserHost host(group());
    EXPECT_EQ(host.pagesFor("{}"), pages({})) << "no folder yet";
    for (const auto& [file, expected] : cases) {
        writePages(file);
        EXPECT_EQ(host.pagesFor(R"({"hostAccess":true})"), expected) << file;
    }
    std::filesystem::remove(pagesFile());
    EXPECT_EQ(host.pagesFor("{}"), pages({})) << "no file";
    // A folder with the file's name exists but cannot be read as a file.
    std::filesystem::create_directory(pagesFile());
    EXPECT_EQ(host.pagesFor("{}"), pages({})) << "unreadable file";

    host.process().closeInput();
    // End of input between two messages is the normal way to stop: status 0 and nothing on the
    // error stream.
    EXPECT_EQ(host.process().wait(), 0);
    EXPECT_EQ(host.process().remainingErrors(), "");
}

TEST_F(BrowserHostTest, EveryMessageLeavesAStatusWithItsHostAccess) {
    // Access counts only as the JSON value true in an object at the top level. Messages that are
    // not JSON, or have no bytes at all, are still answered and still leave a status.
    const std::pair<std::string, bool> cases[] = {
        {R"({"hostAccess":true})", true},
        {R"({"hostAccess":false,"other":1})", false},
        {R"({"other":true})", false},
        {R"({"hostAccess":"true"})", false},
        {R"({"hostAccess":1})", false},
        {R"([{"hostAccess":true}])", false},
        {"true", false},
        {"not JSON", false},
        {"", false},
    };
    writePages(R"({"pages":[{"key":"a.test/x"}]})");
    BrowserHost host(group());
    for (const auto& [message, hostAccess] : cases) {
        SCOPED_TRACE(message);
        // The status holds whole seconds. Sent at 20.7 and stamped 20, it would seem to lie before
        // the message, so the lower bound is rounded down.
        const double before = std::floor(Date::now().secondsSince1970);
        EXPECT_EQ(host.pagesFor(message), pages({"a.test/x"}));
        const double after = Date::now().secondsSince1970;

        // Read as soon as the answer is there, which works only if the host writes the status
        // before it answers.
        const Json status = Json::parse(contents(statusFile()), nullptr, false);
        ASSERT_TRUE(status.is_object());
        EXPECT_EQ(status.size(), 2u);
        EXPECT_EQ(status.value("hostAccess", Json()), Json(hostAccess));
        const std::string lastSeen = status.value("lastSeen", "");
        EXPECT_TRUE(std::regex_match(lastSeen, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << lastSeen;
        const auto seen = InternetDateTime::parse(lastSeen);
        ASSERT_TRUE(seen);
        EXPECT_GE(seen->secondsSince1970, before);
        EXPECT_LE(seen->secondsSince1970, after);
        // Removed so that the next message cannot pass on a status left by this one.
        std::filesystem::remove(statusFile());
    }

    // A list that cannot be read still leaves a status.
    writePages("{\"pages\":");
    EXPECT_EQ(host.pagesFor(R"({"hostAccess":true})"), pages({}));
    EXPECT_EQ(Json::parse(contents(statusFile()), nullptr, false).value("hostAccess", false), true);
}

// What stands in place of the pages file in the shared folder is read only when it is a plain file
// of bounded size: a FIFO is not waited for, a link (to a device, say) is not followed.
TEST_F(BrowserHostTest, APagesFileThatIsNoPlainFileIsPassedOverWithoutWaiting) {
    const std::string list = R"({"pages":[{"key":"a.test/x"}]})";
    std::filesystem::create_directories(group());
    // The link's target holds a valid list, so following the link would show up as "a.test/x" in
    // the answer.
    std::ofstream(group() / "elsewhere.json", std::ios::binary) << list;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(pagesFile().c_str(), 0600), 0); }},
        {"a link", [&] { std::filesystem::create_symlink(group() / "elsewhere.json", pagesFile()); }},
        {"a file over the limit",
         [&] {
             writePages("");
             // Growing an empty file sets the size without writing the bytes out here; one byte
             // over the limit is enough to be refused.
             std::filesystem::resize_file(pagesFile(), BlockedPagesShared::fileLimit + 1);
         }},
    };
    BrowserHost host(group());
    for (const auto& [what, make] : cases) {
        std::filesystem::remove(pagesFile());
        make();
        EXPECT_EQ(host.pagesFor("{}"), pages({})) << what;
    }
    std::filesystem::remove(pagesFile());
    writePages(list);
    // The same process must still serve a plain file after passing over the others.
    EXPECT_EQ(host.pagesFor("{}"), pages({"a.test/x"}));
    host.process().closeInput();
    EXPECT_EQ(host.process().wait(), 0);
}

TEST_F(BrowserHostTest, MessagesMayComeTogetherOrInPieces) {
    writePages(R"({"pages":[{"key":"a.test/x"}]})");
    BrowserHost host(group());
    // Both frames go out in one write, so the host has to stop at the first one's length and keep
    // the rest for the next answer.
    Bytes two = framed(R"({"hostAccess":true})");
    const Bytes second = framed("{}");
    two.insert(two.end(), second.begin(), second.end());
    ASSERT_TRUE(host.write(two));
    EXPECT_EQ(host.answer(), pages({"a.test/x"}));
    EXPECT_EQ(host.answer(), pages({"a.test/x"}));

    // Written byte by byte, the length prefix may also arrive in pieces, so a short read must not
    // be taken for the end of input.
    for (const std::uint8_t byte : framed(R"({"hostAccess":false})")) ASSERT_TRUE(host.write({byte}));
    EXPECT_EQ(host.answer(), pages({"a.test/x"}));
}

TEST_F(BrowserHostTest, AMessageOverTheLimitIsRefusedAndTheNextOneAnswered) {
    writePages(R"({"pages":[{"key":"a.test/x"}]})");
    BrowserHost host(group());
    // The text around the padding adds 32 bytes, so the message has 1048608 and the refusal has to
    // name that size.
    const std::string huge = R"({"hostAccess":true,"padding":")" + std::string(browserLimit, 'x') + "\"}";
    ASSERT_TRUE(host.write(framed(huge)));
    const Json refusal = host.answer();
    ASSERT_TRUE(refusal.contains("error")) << refusal;
    EXPECT_EQ(refusal["error"],
              "the message of " + std::to_string(huge.size()) + " bytes is over the limit of 1048576 bytes");
    // The refused message said hostAccess true, but its content must not be acted on.
    EXPECT_FALSE(std::filesystem::exists(statusFile()));

    // This is answered only if the host has read past the whole refused message; otherwise it
    // would take padding for the next length.
    EXPECT_EQ(host.pagesFor(R"({"hostAccess":true})"), pages({"a.test/x"}));
    host.process().closeInput();
    EXPECT_EQ(host.process().wait(), 0);
}

TEST_F(BrowserHostTest, AnInputThatEndsInsideAMessageEndsTheHostWithAClearError) {
    // The input ends after 2 of 4 length bytes, after 0 of 32 message bytes, after 14 of 32, and
    // after 2 of 4294967295. The last is reported as cut short and not as over the limit, since
    // the promised bytes never came.
    const std::pair<const char*, Bytes> cases[] = {
        {"half a length", {0x20, 0x00}},
        {"a length without its message", framed("", 32)},
        {"a message cut short", framed(R"({"hostAccess":)", 32)},
        {"a huge length", framed("{}", 0xFFFFFFFF)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        BrowserHost host(group());
        ASSERT_TRUE(host.write(bytes));
        // The host would otherwise keep waiting for the missing bytes, and no answer would come.
        host.process().closeInput();
        const Json answer = host.answer();
        ASSERT_TRUE(answer.contains("error")) << answer;
        EXPECT_TRUE(answer["error"].get<std::string>().starts_with("the browser's message ended ")) << answer;
        EXPECT_EQ(host.process().wait(), 1);
        // The same text goes to the browser as an answer and to the error stream, there with the
        // program's name in front.
        EXPECT_EQ(host.process().remainingErrors(), "tolva-browser-host: " + answer["error"].get<std::string>() + "\n");
    }

    // Ending without any message is no error: there is no output and the status is 0.
    BrowserHost quiet(group());
    quiet.process().closeInput();
    EXPECT_EQ(quiet.process().wait(), 0);
    EXPECT_EQ(quiet.process().remainingOutput(), "");
}

TEST_F(BrowserHostTest, AnAnswerOverTheBrowsersLimitIsAnError) {
    Json file{{"version", 1}, {"pages", Json::array()}};
    // Each key has 508 to 511 characters, so none is dropped for its length. Together they take at
    // least 2100 * 508 = 1066800 bytes, more than the 1048576 an answer may have.
    for (int i = 0; i < 2100; ++i)
        file["pages"].push_back({{"key", "a.test/" + std::to_string(i) + std::string(500, 'p')}});
    writePages(file.dump());
    BrowserHost host(group());
    const Json answer = host.pagesFor(R"({"hostAccess":true})");
    ASSERT_TRUE(answer.contains("error")) << answer.dump().substr(0, 200);
    EXPECT_TRUE(answer["error"].get<std::string>().starts_with("the list of blocked pages takes ")) << answer;
    // The message itself was valid, so its status is kept although the answer is an error.
    EXPECT_TRUE(std::filesystem::exists(statusFile()));
}

}  // namespace
}  // namespace tolva
