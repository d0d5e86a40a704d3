/*
 * Follows a blocked page from the pasted text to the places that use it. PageListService
 * normalises the address and stores it in the group folder, then after a delay uploads the whole
 * list and fetches the look-up settings; the outcome decides the sync state, the stored tag and
 * whether it tries again. Real HTTP requests go to a loopback server, but the work runs inline as
 * the manual clock advances, so results can be checked right after. The card's tests drive the
 * same service from the user's side, and the last one starts the browser host and the URL filter
 * as processes on that folder.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "foundation/SHA256.h"
#include "http/CurlHTTPClient.h"
#include "parental/BlockedPagesCardState.h"
#include "parental/PageListService.h"
#include "parental/ParentalClient.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/ManualScheduler.h"
#include "support/LoopbackHTTPServer.h"
#include "support/PipedProcess.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace sentora {
namespace {

using Kind = BlockedPagesService::SyncState::Kind;

// The maker's server on loopback: it keeps what was uploaded and answers the look-up settings
// with `settings`, both with the statuses the test gives.
struct PageServer {
    tolva::testing::LoopbackHTTPServer http;
    // The handlers run on the HTTP server's own threads while the test thread reads the count, so
    // both sides take this lock.
    std::mutex mutex;
    int uploadStatus = 204;
    int settingsStatus = 200;
    // A complete answer. The failure cases replace it with ones that lack the use case or whose
    // server is not a URL.
    std::string settings = R"({"server":"https://pir.example/","issuer":"","token":"t0k3n","usecase":"parental"})";
    std::vector<std::pair<std::string, std::string>> uploads;  // path, body

    PageServer() {
        http.server().Put(R"(/base/v1/parental/pages/(\w+))",
                          [this](const httplib::Request& request, httplib::Response& reply) {
                              std::lock_guard lock(mutex);
                              uploads.emplace_back(request.path, request.body);
                              reply.status = uploadStatus;
                          });
        http.server().Post("/base/v1/parental/pir", [this](const httplib::Request&, httplib::Response& reply) {
            std::lock_guard lock(mutex);
            reply.status = settingsStatus;
            reply.set_content(settings, "application/json");
        });
        http.start();
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return uploads.size();
    }
    // The base has a path of its own, so a client that dropped it when building an address would
    // miss both handlers.
    tolva::UpdateServerConfig config() const {
        return {tolva::URL::fixed(http.baseURL() + "/base"), "key", std::nullopt};
    }
};

// The service comes last so that it is destroyed first: it holds pointers to the clock, the
// background work and, through storeTag, the list of tags.
struct PagesFixture {
    tolva::testing::TemporaryFolder group;
    ManualScheduler clock;
    PageServer server;
    ImmediateWork immediate;
    std::vector<std::uint32_t> tags;
    std::unique_ptr<PageListService> service;

    // Without an argument the service talks to the loopback server. A test passes its own
    // configuration to point it elsewhere.
    PageListService& make(std::optional<tolva::UpdateServerConfig> config = std::nullopt) {
        service = std::make_unique<PageListService>(
            clock, PageListService::Setup{.container = {group.path(), "/nonexistent"},
                                          .server = config ? config : server.config(),
                                          .http = std::make_shared<tolva::CurlHTTPClient>(),
                                          .background = &immediate,
                                          .hostManifests = {group / "firefox-host.json"},
                                          .storeTag = [this](std::uint32_t tag) { tags.push_back(tag); }});
        return *service;
    }
};

// Lets Python's json module write the expected body, so that the escaping is checked against an
// independent encoder. If Python cannot run, the result is empty and the comparison fails.
std::string pythonJSON(const std::vector<std::string>& pages) {
    std::string list;
    for (const auto& page : pages) list += (list.empty() ? "" : ",") + std::string("'") + page + "'";
    // Each page passes through a double-quoted shell argument and then a single-quoted Python
    // text, so callers escape for both. The test's a\\\"b is a\"b in the command, the shell makes
    // it a"b, and JSON writes a\"b again.
    const auto command = "python3 -c \"import json,sys; sys.stdout.write(json.dumps({'pages':[" + list +
                         "]},separators=(',',':'),ensure_ascii=False).replace('/','\\\\/'))\"";
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (const auto read = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, read);
        ::pclose(pipe);
    }
    return out;
}

TEST(ParentalClient, TheUploadIsCompactJSONWithEscapedSlashesAddressedByItsHash) {
    EXPECT_EQ(ParentalClient::pagesBody({}), R"({"pages":[]})");
    EXPECT_EQ(ParentalClient::pagesBody({}).size(), 12u);
    const std::vector<std::string> pages{"youtube.com/@chan", "m.youtube.com/watch?v=a\"b", "bücher.de/x"};
    EXPECT_EQ(ParentalClient::pagesBody(pages),
              pythonJSON({"youtube.com/@chan", "m.youtube.com/watch?v=a\\\"b", "bücher.de/x"}));
    const auto body = ParentalClient::pagesBody(pages);
    // The key is computed over the exact bytes of the body, so any change of spacing or escaping
    // would change the address. SHA-256 has 32 bytes, hence 64 hex digits.
    EXPECT_EQ(ParentalClient::pagesKey(body), tolva::SHA256::hexDigest(body));
    EXPECT_EQ(ParentalClient::pagesKey(body).size(), 64u);
}

TEST(PageListService, AddingAnsweredByWhatTheTextNamesAndABurstMakesOneUpload) {
    PagesFixture f;
    auto& service = f.make();
    EXPECT_EQ(service.add("not an address"), BlockedPagesService::AddResult::notAPage);
    EXPECT_EQ(service.add("youtube.com"), BlockedPagesService::AddResult::wholeSite);
    EXPECT_EQ(service.add("https://www.youtube.com/@Chan"), BlockedPagesService::AddResult::added);
    EXPECT_EQ(service.add("youtube.com/@chan"), BlockedPagesService::AddResult::alreadyBlocked);
    f.clock.advance(0.3);
    EXPECT_EQ(service.add("example.test/page"), BlockedPagesService::AddResult::added);
    f.clock.advance(0.3);
    EXPECT_EQ(service.add("example.test/other"), BlockedPagesService::AddResult::added);
    // The adds came at 0, 0.3 and 0.6 s, and by now nothing has been sent. One syncDelay later a
    // single upload covers them.
    EXPECT_EQ(f.server.count(), 0u);
    f.clock.advance(PageListService::syncDelay);
    ASSERT_EQ(f.server.count(), 1u);
    EXPECT_EQ(service.syncState().kind, Kind::unavailable);
    // The path names the body's own hash, under the base's path.
    const auto& [path, body] = f.server.uploads.front();
    EXPECT_EQ(path, "/base/v1/parental/pages/" + ParentalClient::pagesKey(body));
    // The page added last is in that one upload, with its slash escaped as the body format wants.
    EXPECT_NE(body.find("example.test\\/other"), std::string::npos);
    EXPECT_EQ(f.tags.size(), 1u);
    // The shared file holds the list, newest first in the service's view.
    EXPECT_EQ(service.pages().front().key, "example.test/other");
    // A second service on the same folder, with no server, can only know the three pages from the
    // file.
    PageListService reread(f.clock, {.container = {f.group.path(), "/nonexistent"}});
    EXPECT_EQ(reread.pages().size(), 3u);
    // Removing what is not listed changes nothing; removing the rest uploads an empty list.
    service.remove("nothing.test/x");
    f.clock.advance(PageListService::syncDelay);
    EXPECT_EQ(f.server.count(), 1u);
    // The removals are a burst too and make one upload. An emptied list must still be sent, or the
    // server would keep the old pages.
    for (const auto& page : service.pages()) service.remove(page.key);
    f.clock.advance(PageListService::syncDelay);
    ASSERT_EQ(f.server.count(), 2u);
    EXPECT_EQ(f.server.uploads.back().second, R"({"pages":[]})");
}

TEST(PageListService, AServerErrorIsTriedAgainAfterAMinuteAndARefusalIsNot) {
    struct Case {
        const char* name;
        int upload;
        int settings;
        // Left empty, the server gives its complete default answer.
        std::string answer;
        bool retried;
    };
    // What decides is who is at fault. A 5xx from either request may pass, so it is retried. A
    // 404, or a 200 whose contents cannot be used, would come back the same.
    const Case cases[] = {
        {"server error", 503, 200, "", true},
        {"refused", 404, 200, "", false},
        {"no use case", 204, 200, R"({"server":"https://pir.example/","issuer":"","token":"t"})", false},
        {"no look-up server", 204, 200, R"({"server":"not a url","issuer":"","token":"t","usecase":"x"})", false},
        {"settings from a broken server", 204, 500, "", true},
    };
    for (const auto& c : cases) {
        PagesFixture f;
        f.server.uploadStatus = c.upload;
        f.server.settingsStatus = c.settings;
        if (!c.answer.empty()) f.server.settings = c.answer;
        auto& service = f.make();
        service.add("example.test/page");
        f.clock.advance(PageListService::syncDelay);
        EXPECT_EQ(service.syncState().kind, Kind::failed) << c.name;
        EXPECT_FALSE(service.syncState().failure.empty()) << c.name;
        // No tag may be stored after a failure, even in the cases where the upload itself was
        // accepted with 204 and only the settings went wrong.
        EXPECT_TRUE(f.tags.empty()) << c.name;
        // Counts from after the failed run, so that one retryDelay adds exactly one run where a
        // retry is due and none elsewhere.
        const auto runs = service.syncRuns();
        f.clock.advance(PageListService::retryDelay);
        EXPECT_EQ(service.syncRuns(), runs + (c.retried ? 1 : 0)) << c.name;
    }
}

TEST(PageListService, WithoutAConfiguredServerNothingIsSent) {
    PagesFixture f;
    auto placeholder = f.server.config();
    // With this base the service counts as having no server. No run starts at all, which is why
    // the run count is checked besides the requests, and the page stays in the list.
    placeholder.baseURL = tolva::URL::fixed("https://product-server.example");
    auto& service = f.make(placeholder);
    service.add("example.test/page");
    f.clock.advance(10);
    EXPECT_EQ(f.server.count(), 0u);
    EXPECT_EQ(service.syncRuns(), 0);
    EXPECT_TRUE(service.hasPages());
}

TEST(PageListService, TheBrowserStateIsTheHostsReportAndItsManifest) {
    PagesFixture f;
    auto& service = f.make();
    QSignalSpy changed(&service, &BlockedPagesService::browserChanged);
    // Stands in for the browser's host by rewriting its report. Each call replaces the whole file,
    // so the last report has no lastSeen.
    const auto status = [&](const std::string& text) {
        std::ofstream(f.group / "safari-extension-status.json") << text;
    };
    service.refreshBrowserState({});
    EXPECT_EQ(service.browser(), BlockedPagesService::BrowserState{});
    std::ofstream(f.group / "firefox-host.json") << "{}";
    // Access is granted only by a real Boolean. The text "true" is refused, while the rest of the
    // same report still counts.
    status(R"({"hostAccess":"true","lastSeen":"2026-12-19T10:00:00Z"})");
    service.refreshBrowserState({});
    EXPECT_TRUE(service.browser().installed);
    EXPECT_FALSE(service.browser().allowedOnWebsites);  // a text, not a Boolean
    ASSERT_TRUE(service.browser().lastSeen);
    status(R"({"hostAccess":true})");
    service.refreshBrowserState({});
    EXPECT_TRUE(service.browser().allowedOnWebsites);
    EXPECT_EQ(changed.count(), 2);  // the first look found the defaults
}

TEST(BlockedPagesCard, APastedAddressSaysWhatItDidAndKeepsTheFieldWhenItBlockedNothing) {
    PagesFixture f;
    auto& service = f.make();
    BlockedPagesCardState card;
    card.setPages(&service);
    // The result tells the field whether to clear. False keeps the text so that it can be
    // corrected, and the note says why.
    EXPECT_FALSE(card.submit(""));
    EXPECT_TRUE(card.note().startsWith("That doesn't look like a web address."));
    EXPECT_FALSE(card.submit("youtube.com"));
    EXPECT_EQ(card.note(),
              QString::fromUtf8("That's a whole website. To block all of it in every app, add a Block rule "
                                "for it in Rules (or ask Vigila: \u201Cblock youtube.com\u201D)."));
    EXPECT_TRUE(card.submit("  youtube.com/@chan  "));
    EXPECT_EQ(card.note(), "");
    EXPECT_EQ(card.keys(), QStringList{"youtube.com/@chan"});
    EXPECT_TRUE(card.otherBrowsersShown());
    // Nothing new is added, but the page is blocked as the user wanted, so this counts as success
    // and only the note differs.
    EXPECT_TRUE(card.submit("youtube.com/@chan"));
    EXPECT_EQ(card.note(), "That page is already blocked.");
}

// A page blocked on the card reaches the browser's native host, which lists it to the extension,
// and the URL prefilter's tag moves with the list.
TEST(BlockedPagesCard, APageBlockedOnTheCardReachesTheBrowserHostAndMovesThePrefilter) {
    PagesFixture f;
    auto& service = f.make();
    // Points both processes at the fixture's folder, so they read the very files the service
    // writes.
    const auto environment = std::vector<std::string>{"TOLVA_GROUP_DIR=" + f.group.path().string(), "JOURNAL_STREAM"};
    // Runs the filter to its end with no input and takes the tag from its output. Parsing does not
    // throw, and output that cannot be read gives "none", so a filter that fails both times makes
    // the final comparison fail.
    const auto prefilterTag = [&] {
        tolva::testing::PipedProcess filter({TOLVA_URL_FILTER}, environment);
        filter.closeInput();
        const auto answer = nlohmann::json::parse(filter.remainingOutput(), nullptr, false);
        filter.wait();
        return answer.is_object() && answer.contains("tag") ? answer["tag"].dump() : std::string("none");
    };
    const auto before = prefilterTag();
    BlockedPagesCardState card;
    card.setPages(&service);
    ASSERT_TRUE(card.submit("https://www.youtube.com/@Chan"));

    // Browsers start a native host with the calling extension's origin as an argument.
    tolva::testing::PipedProcess host({TOLVA_BROWSER_HOST, "chrome-extension://jpdjkgbkdlojjhpiddejclnmjboinmpp/"},
                                      environment);
    const std::string message = R"({"hostAccess":true})";
    // Native messaging puts the length before the JSON as four bytes in the machine's byte order.
    // This message has 19 bytes, so the frame has 23.
    std::vector<std::uint8_t> framed(4 + message.size());
    const auto length = static_cast<std::uint32_t>(message.size());
    std::memcpy(framed.data(), &length, 4);
    std::copy(message.begin(), message.end(), framed.begin() + 4);
    ASSERT_TRUE(host.write(framed));
    // The answer is framed the same way, so its length must be read before the body.
    const auto prefix = host.read(4);
    ASSERT_TRUE(prefix);
    std::uint32_t answerLength = 0;
    std::memcpy(&answerLength, prefix->data(), 4);
    const auto body = host.read(answerLength);
    ASSERT_TRUE(body);
    const auto answer = nlohmann::json::parse(body->begin(), body->end(), nullptr, false);
    EXPECT_EQ(answer["pages"], nlohmann::json::array({"youtube.com/@chan"}));
    // Closed before waiting, because a host with an open input may still be expecting another
    // message.
    host.closeInput();
    host.wait();
    EXPECT_NE(prefilterTag(), before);
}

}  // namespace
}  // namespace sentora
