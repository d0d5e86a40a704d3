/*
 * Runs OllamaClient against a local FakeModelServer and checks what it sends and what it makes of
 * good, broken, slow and missing answers. A test sets the fake's answers, starts it, builds a
 * client from its address, then looks at the result, the paths the server saw and the time limits
 * noted by ShortTimeouts. Chat results have two levels: an error means the client refused to send,
 * an empty optional means no usable answer came. Downloads go through Download, which tells
 * failures reported by the server from failures of the connection.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>

#include "LoopbackListeners.h"
#include "modelserver/OllamaClient.h"
#include "support/FakeModelServer.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using Ollama::PullEvent;
using Readiness = Ollama::Setup;
using testing::FakeListeners;
using testing::FakeModelServer;
using testing::ShortTimeouts;

// Runs a download and notes every event it reports.
struct Download {
    // Must stay declared before result: members are initialised in declaration order, and
    // initialising result runs the whole download, whose callback already appends to events.
    std::vector<PullEvent> events;
    std::expected<void, OllamaClient::PullFailure> result;

    // The download is over when the constructor returns, so events and result can be read straight
    // away.
    Download(const OllamaClient& client, std::string_view model = Ollama::defaultModel)
        : result(client.pull(model, [this](const PullEvent& event) { events.push_back(event); })) {}

    // Empty both on success and on a transport failure, so comparing it with an expected PullError
    // fails in either case.
    std::optional<OllamaClient::PullError> pullError() const {
        if (result) return std::nullopt;
        const auto* error = std::get_if<OllamaClient::PullError>(&result.error());
        return error ? std::optional(*error) : std::nullopt;
    }
    std::optional<std::string> transportError() const {
        if (result) return std::nullopt;
        const auto* error = std::get_if<HTTPError>(&result.error());
        return error ? std::optional(error->message) : std::nullopt;
    }
};

// What `ask` gets from a new server that `configure` has set up, through a client trusting it.
template <class Configure, class Ask>
auto askFreshServer(Configure configure, Ask ask) {
    // Declared first and so destroyed last: the server outlives the client and its helpers. The
    // answer is returned by value and survives them.
    FakeModelServer fake;
    configure(fake);
    fake.start();
    ShortTimeouts http;
    FakeListeners listeners;
    return ask(OllamaClient(http, listeners, fake.baseURL()));
}

TEST(OllamaClient, ReadsTheVersionOnlyFromAGoodAnswer) {
    // A correct body under status 500 gives no version, and neither does a number: 20 is not
    // turned into text.
    const std::pair<FakeModelServer::Answer, std::optional<std::string>> cases[] = {
        {{200, R"({"version":"0.20.1"})"}, "0.20.1"},
        {{500, R"({"version":"0.20.1"})"}, std::nullopt},
        {{200, "0.20.1"}, std::nullopt},
        {{200, R"(["0.20.1"])"}, std::nullopt},
        {{200, R"({"version":20})"}, std::nullopt},
        {{200, "{}"}, std::nullopt},
    };
    for (const auto& [answer, version] : cases) {
        EXPECT_EQ(askFreshServer([&](FakeModelServer& fake) { fake.version = answer; },
                                 [](const OllamaClient& client) { return client.version(2s); }),
                  version)
            << answer.body;
    }
}

TEST(OllamaClient, ReadsModelNamesFromNameOrModel) {
    using Names = std::vector<std::string>;
    // An entry without a usable name is left out ({"size":5}), and a name of the wrong type falls
    // back to model (7 gives "qwen3"), but an element that is no object empties the whole list. A
    // failed request looks the same as a server without models: an empty list.
    const std::pair<FakeModelServer::Answer, Names> cases[] = {
        {{200, R"({"models":[{"name":"gemma4:e2b"},{"model":"llama3:latest"},{"size":5}]})"},
         {"gemma4:e2b", "llama3:latest"}},
        {{200, R"({"models":[{"name":7,"model":"qwen3"}]})"}, {"qwen3"}},
        {{200, R"({"models":[{"name":"gemma4:e2b"},"llama3"]})"}, {}},  // one element is no object
        {{200, R"([{"name":"gemma4:e2b"}])"}, {}},
        {{200, R"({"tags":[]})"}, {}},
        {{200, "models"}, {}},
        {{404, R"({"models":[{"name":"gemma4:e2b"}]})"}, {}},
    };
    for (const auto& [answer, names] : cases) {
        EXPECT_EQ(askFreshServer([&](FakeModelServer& fake) { fake.tags = answer; },
                                 [](const OllamaClient& client) { return client.models(3s); }),
                  names)
            << answer.body;
    }
}

TEST(OllamaClient, ChatSendsSortedKeysAndReturnsTheReplyAsItStands) {
    FakeModelServer fake;
    // In the raw string \n is a JSON escape, so the decoded reply ends in a real line break. That
    // break and the leading space must survive: a blank reply is discarded, but others are not
    // trimmed.
    fake.chat.body = R"({"message":{"role":"assistant","content":" Allow it.\n"},"done":true})";
    fake.start();
    ShortTimeouts http(90s);
    FakeListeners listeners;
    const OllamaClient client(http, listeners, fake.baseURL());

    const auto reply = client.chat("You judge hosts.", "Is \"a.com\" safe?", 90s);
    ASSERT_TRUE(reply) << reply.error().message;
    EXPECT_EQ(*reply, " Allow it.\n");
    const auto [body, type] = fake.lastRequest("/api/chat");
    // Compared as text, so the key order at each level, the escaped quotes and the number forms
    // (0, not 0.0) are fixed.
    EXPECT_EQ(body, R"({"keep_alive":"10m","messages":[{"content":"You judge hosts.","role":"system"},)"
                    R"({"content":"Is \"a.com\" safe?","role":"user"}],"model":"gemma4:e2b",)"
                    R"("options":{"min_p":0,"num_ctx":4096,"temperature":0.6,"top_k":0,"top_p":1},)"
                    R"("stream":false,"think":false})");
    EXPECT_EQ(type, "application/json");
    // Pairs the path with the limit the client asked for: the caller's 90 s has to reach the
    // transport unchanged.
    EXPECT_EQ(http.asked(), (std::vector<std::pair<std::string, std::chrono::milliseconds>>{{"/api/chat", 90s}}));
    EXPECT_EQ(listeners.askedPorts, std::vector<std::uint16_t>{fake.port()});
}

TEST(OllamaClient, ChatGivesNoAnswerForBlankFailedOrBrokenReplies) {
    // White space alone is no reply. An "error" key spoils a good message even when its value is
    // null, so its presence counts and not its content.
    const std::pair<FakeModelServer::Answer, std::optional<std::string>> cases[] = {
        {{200, R"({"message":{"content":" \n\t "}})"}, std::nullopt},
        {{200, R"({"message":{"content":"Yes."},"error":"model overloaded"})"}, std::nullopt},
        {{200, R"({"error":null,"message":{"content":"Yes."}})"}, std::nullopt},
        {{200, "{}"}, std::nullopt},
        {{200, R"({"message":"Yes."})"}, std::nullopt},
        {{200, R"({"message":{"content":5}})"}, std::nullopt},
        {{200, R"({"message":{"role":"assistant"}})"}, std::nullopt},
        {{200, "Yes."}, std::nullopt},
        {{500, R"({"message":{"content":"Yes."}})"}, std::nullopt},
        {{200, R"({"message":{"content":"Yes."}})"}, "Yes."},
    };
    for (const auto& [answer, reply] : cases) {
        const auto got = askFreshServer([&](FakeModelServer& fake) { fake.chat = answer; },
                                        [](const OllamaClient& client) { return client.chat("system", "user", 90s); });
        ASSERT_TRUE(got) << got.error().message;
        EXPECT_EQ(*got, reply) << answer.body;
    }
}

TEST(OllamaClient, ChatGivesNoAnswerWhenTheServerIsSlowOrGone) {
    ShortTimeouts http;
    FakeListeners listeners;
    FakeModelServer slow;
    slow.chatStalls = true;
    slow.start();
    // The server stalls on chat, so the 200 ms limit has to end the wait. Running out of time
    // counts as no answer, not as an error.
    const auto late = OllamaClient(http, listeners, slow.baseURL()).chat("system", "user", 200ms);
    ASSERT_TRUE(late);
    EXPECT_EQ(*late, std::nullopt);

    FakeModelServer gone;
    // Starting and then stopping gives a real address where nothing listens any more, so the
    // connection fails.
    gone.start();
    gone.stop();
    const auto refused = OllamaClient(http, listeners, gone.baseURL()).chat("system", "user", 90s);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, std::nullopt);
}

TEST(OllamaClient, ChatGivesNoAnswerForATrickledOrOverlongReply) {
    const auto ask = [](const OllamaClient& client) { return client.chat("system", "user", 90s); };
    // A valid reply a byte at a time, never silent for long, would take some seconds in all.
    const auto trickled = askFreshServer([](FakeModelServer& fake) { fake.chatTrickles = true; }, ask);
    // A limit on silence alone would let this reply through, so the time for the whole answer has
    // to be bounded too.
    ASSERT_TRUE(trickled);
    EXPECT_EQ(*trickled, std::nullopt);

    // The content alone fills the limit; the JSON around it adds 26 bytes (23 before, 3 after), so
    // the body is too long although it is valid.
    const std::string content(OllamaClient::maxAnswerBytes, 'a');
    const auto overlong = askFreshServer(
        [&](FakeModelServer& fake) { fake.chat.body = R"({"message":{"content":")" + content + R"("}})"; }, ask);
    ASSERT_TRUE(overlong);
    EXPECT_EQ(*overlong, std::nullopt);
}

TEST(OllamaClient, ChatGoesOnlyToAServerOfRootOrTheUser) {
    const uid_t self = ::geteuid();
    const uid_t stranger = self + 4242;
    struct Case {
        // User ids that own the listening sockets, or the errno value when the lookup itself
        // fails.
        std::expected<std::vector<uid_t>, int> owners;
        bool sent;
        std::string refusal;  // a piece of the refusal's message
    };
    // Root and the current user may both own listeners, but one stranger among the owners is
    // enough to refuse, as in {self, stranger}. A failed lookup (EACCES) refuses too: an unknown
    // owner is treated like a foreign one.
    const Case cases[] = {
        {std::vector<uid_t>{self}, true, ""},
        {std::vector<uid_t>{0, self}, true, ""},
        {std::vector<uid_t>{stranger}, false, "user id " + std::to_string(stranger)},
        {std::vector<uid_t>{self, stranger}, false, "belongs to another user"},
        {std::vector<uid_t>{}, false, ""},  // nobody listens: no answer, nothing refused
        {std::unexpected(EACCES), false, "could not tell who runs the model server"},
    };
    ShortTimeouts http;
    for (const auto& [owners, sent, refusal] : cases) {
        FakeModelServer fake;
        fake.start();
        FakeListeners listeners;
        listeners.answer = owners;
        const auto reply = OllamaClient(http, listeners, fake.baseURL()).chat("system", "user", 90s);
        // Counts what reached the server, so a prompt that was sent first and refused afterwards
        // would be caught.
        EXPECT_EQ(fake.paths().size(), sent ? 1u : 0u) << refusal;
        if (refusal.empty()) {
            ASSERT_TRUE(reply);
            // "Fine." is what the fake answers when its chat reply is left unset.
            EXPECT_EQ(*reply, sent ? std::optional<std::string>("Fine.") : std::nullopt);
        } else {
            ASSERT_FALSE(reply);
            EXPECT_NE(reply.error().message.find(refusal), std::string::npos) << reply.error().message;
        }
    }

    // Who runs a server elsewhere cannot be told, so it is sent nothing.
    FakeListeners listeners;
    // The address is not local, so the refusal comes before the owner lookup; askedPorts staying
    // empty shows that.
    const auto remote = OllamaClient(http, listeners, *URL::parse("http://192.0.2.7:11434")).chat("s", "u", 90s);
    ASSERT_FALSE(remote);
    EXPECT_NE(remote.error().message.find("not on this computer"), std::string::npos);
    EXPECT_TRUE(listeners.askedPorts.empty());
}

TEST(OllamaClient, DownloadReportsEachEventInOrderAndEndsOnSuccess) {
    // The line breaks sit in ordinary literals because \n inside a raw string would be two
    // characters. "not json" and the blank line after the second event report nothing, so four
    // pieces yield three events.
    const std::vector<std::string> lines = {
        R"({"status":"pulling manifest"})"
        "\n",
        "not json\n",
        R"({"status":"pulling 6a0746a1ec1a","digest":"sha256:6a07","total":100,"completed":50})"
        "\n\n",
        R"({"status":"success"})",  // the last line needs no break
    };
    FakeModelServer fake;
    fake.pullLines = lines;
    fake.start();
    ShortTimeouts http(120s);
    FakeListeners listeners;
    const Download download(OllamaClient(http, listeners, fake.baseURL()));

    EXPECT_TRUE(download.result);
    EXPECT_EQ(
        download.events,
        (std::vector<PullEvent>{{"pulling manifest"}, {"pulling 6a0746a1ec1a", 100, 50, std::nullopt}, {"success"}}));
    const auto [body, type] = fake.lastRequest("/api/pull");
    EXPECT_EQ(body, R"({"model":"gemma4:e2b","stream":true})");
    EXPECT_EQ(type, "application/json");
    // pull gets no time limit from its caller here; the client itself asks for 120 s.
    EXPECT_EQ(http.asked(), (std::vector<std::pair<std::string, std::chrono::milliseconds>>{{"/api/pull", 120s}}));
}

TEST(OllamaClient, DownloadFailsWithTheServersWordsOrItsLastStatus) {
    struct Case {
        int status;
        std::vector<std::string> lines;
        std::string message;
        // Events handed to the callback before the failure; a line carrying an error is not among
        // them.
        std::size_t eventsSeen;
    };
    // Success needs a status of exactly "success": "Success" is a failure whose message is that
    // last status. An error line settles the outcome, so in the third row the "success" after it
    // does not count and one event is seen. Without a readable line the message is "no answer", or
    // "HTTP 404" when the status is bad.
    const Case cases[] = {
        {200,
         {R"({"status":"pulling manifest"})"
          "\n",
          R"({"status":"verifying sha256 digest"})"
          "\n"},
         "verifying sha256 digest",
         2},
        {200,
         {R"({"status":"pulling manifest"})"
          "\n",
          R"({"status":"Success"})"
          "\n"},
         "Success",
         2},
        {200,
         {R"({"status":"pulling manifest"})"
          "\n",
          R"({"error":"pull model manifest: file does not exist"})"
          "\n",
          R"({"status":"success"})"
          "\n"},
         "pull model manifest: file does not exist",
         1},
        {200,
         {R"({"status":"pulling manifest"})"
          "\n",
          R"({"error":"disk full"})"},
         "disk full",
         1},
        {200, {}, "no answer", 0},
        {200, {"<html>\n", "[1,2]\n"}, "no answer", 0},
        {404, {}, "HTTP 404", 0},
    };
    ShortTimeouts http(120s);
    FakeListeners listeners;
    for (const auto& [status, lines, message, eventsSeen] : cases) {
        FakeModelServer fake;
        fake.pullStatus = status;
        fake.pullLines = lines;
        fake.start();
        const Download download(OllamaClient(http, listeners, fake.baseURL()));
        EXPECT_EQ(download.pullError(), OllamaClient::PullError{message});
        EXPECT_EQ(download.events.size(), eventsSeen) << message;
        // The server's error travels in the result; passing it to the callback as well would
        // report it twice.
        EXPECT_TRUE(
            std::ranges::none_of(download.events, [](const PullEvent& event) { return event.error.has_value(); }));
    }
}

TEST(OllamaClient, DownloadPassesOnTransportFailuresUnchanged) {
    const std::vector<std::string> twoLines = {R"({"status":"pulling manifest"})"
                                               "\n",
                                               R"({"status":"pulling 6a07","total":9,"completed":3})"
                                               "\n"};
    ShortTimeouts http;
    FakeListeners listeners;

    FakeModelServer silent;  // stops sending in the middle of the download
    silent.pullLines = twoLines;
    silent.pullEnd = FakeModelServer::StreamEnd::stalls;
    silent.start();
    const Download stalled(OllamaClient(http, listeners, silent.baseURL()));
    ASSERT_TRUE(stalled.transportError());
    EXPECT_TRUE(stalled.transportError()->starts_with("Timed out: nothing received for 300 ms"))
        << *stalled.transportError();
    // Both lines arrived before the silence, and a later failure does not take their events back.
    EXPECT_EQ(stalled.events.size(), 2u);

    FakeModelServer cut;  // goes away in the middle of the download
    cut.pullLines = twoLines;
    cut.pullEnd = FakeModelServer::StreamEnd::drops;
    cut.start();
    const Download dropped(OllamaClient(http, listeners, cut.baseURL()));
    ASSERT_TRUE(dropped.transportError());
    EXPECT_EQ(dropped.events.size(), 2u);

    FakeModelServer gone;
    gone.start();
    gone.stop();
    const Download refused(OllamaClient(http, listeners, gone.baseURL()));
    ASSERT_TRUE(refused.transportError());
    EXPECT_TRUE(refused.events.empty());
    // For a transport failure, describe gives the HTTPError message with nothing added.
    EXPECT_EQ(describe(refused.result.error()), *refused.transportError());
}

TEST(OllamaClient, ReadinessAsksTheVersionThenTheModels) {
    using Answer = FakeModelServer::Answer;
    struct Case {
        Answer version;
        Answer tags;
        bool installed;
        Readiness setup;
        // Paths the server must have seen, in order; without "/api/tags" here, asking for the
        // models is a failure.
        std::vector<std::string> paths;
    };
    const std::vector<std::string> both = {"/api/version", "/api/tags"};
    const Answer withModel{200, R"({"models":[{"name":"gemma4:e2b"}]})"};
    // The version decides first: 0.19.3 is too old even with the model present, though the models
    // are still fetched. A failed tags request (500) reads as an empty list and gives needsModel.
    // Without a readable version the second request is skipped, and installed chooses between
    // notRunning and notInstalled. With one, installed has no say, as the first row shows.
    const Case cases[] = {
        {{200, R"({"version":"0.20.0"})"}, withModel, false, Readiness::ready(), both},
        {{200, R"({"version":"0.19.3"})"}, withModel, true, Readiness::needsUpdate("0.19.3"), both},
        {{200, R"({"version":"0.20.0"})"}, {200, R"({"models":[]})"}, true, Readiness::needsModel(), both},
        {{200, R"({"version":"0.20.0"})"}, {500, ""}, true, Readiness::needsModel(), both},
        {{404, ""}, withModel, true, Readiness::notRunning(), {"/api/version"}},
        {{200, R"({"build":"0.20.0"})"}, withModel, false, Readiness::notInstalled(), {"/api/version"}},
    };
    FakeListeners listeners;
    for (const auto& [version, tags, installed, setup, paths] : cases) {
        FakeModelServer fake;
        fake.version = version;
        fake.tags = tags;
        fake.start();
        ShortTimeouts http(10s);
        EXPECT_EQ(OllamaClient(http, listeners, fake.baseURL()).setupState(installed), setup) << version.body;
        EXPECT_EQ(fake.paths(), paths);
        const auto asked = http.asked();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0].second, 2s);
        // Rows without a readable version make one request, so they have no second limit to check.
        if (asked.size() > 1) {
            EXPECT_EQ(asked[1].second, 3s);
        }
    }

    ShortTimeouts http;
    FakeModelServer gone;
    gone.start();
    gone.stop();
    EXPECT_EQ(OllamaClient(http, listeners, gone.baseURL()).setupState(true), Readiness::notRunning());
    EXPECT_EQ(OllamaClient(http, listeners, gone.baseURL()).setupState(false), Readiness::notInstalled());
}

}  // namespace
}  // namespace tolva
