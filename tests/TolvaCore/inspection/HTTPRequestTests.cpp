/*
 * Pins down which bytes HTTPRequest::parse takes for a request and how it splits them. It returns
 * nothing unless the head is complete and starts with a valid HTTP/1 request line; otherwise
 * method, path, version and headers come out as text and the body as raw bytes. header() then
 * searches the parsed headers by name and returns an empty optional when none matches.
 */
#include <gtest/gtest.h>

#include "inspection/HTTPRequest.h"
#include "support/Fixtures.h"

namespace tolva {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_view_literals;

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(HTTPRequest, ReadsTheRequestsCurlSends) {
    auto get = HTTPRequest::parse(testing::fixtureBytes("http/curl-get.bin"));
    ASSERT_TRUE(get.has_value());
    EXPECT_EQ(get->method, "GET");
    // The query stays part of the path, unmasked and undecoded.
    EXPECT_EQ(get->path, "/search?q=firewall&page=2");
    EXPECT_EQ(get->version, "HTTP/1.1");
    EXPECT_EQ(get->header("host"), "www.example.test:18080");
    EXPECT_EQ(get->header("user-agent"), "curl/7.88.1");
    EXPECT_EQ(get->headers.size(), 3u);
    EXPECT_TRUE(get->body.empty());

    auto post = HTTPRequest::parse(testing::fixtureBytes("http/curl-post-form.bin"));
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(post->method, "POST");
    EXPECT_EQ(post->header("USER-AGENT"), "Sentora-Test/1.0");
    EXPECT_EQ(post->header("Content-Type"), "application/x-www-form-urlencoded");
    // The body is kept as it was sent: the form's percent escapes are not decoded.
    EXPECT_EQ(post->body, bytesOf("card=4111 1111 1111 1111&pwd=hunter22&note=caf%C3%A9"));

    auto put = HTTPRequest::parse(testing::fixtureBytes("http/curl-put-json-http10.bin"));
    ASSERT_TRUE(put.has_value());
    EXPECT_EQ(put->method, "PUT");
    EXPECT_EQ(put->version, "HTTP/1.0");
    EXPECT_EQ(put->header("x-trace"), "spaced value");
    EXPECT_EQ(put->body, bytesOf(R"({"iban":"GB82 WEST 1234 5698 7654 32"})"));
}

TEST(HTTPRequest, OnlyACompleteHTTP1RequestLineIsARequest) {
    // Runs of spaces count as one separator, so "GET  /a  HTTP/1.1" passes, but a fourth word such
    // as the "b" in "GET /a b HTTP/1.1" fails. Methods are matched with case and against known
    // names, which rules out both "get" and "FETCH".
    const std::pair<const char*, bool> cases[] = {
        {"GET / HTTP/1\r\n\r\n", true},  // 16 bytes
        {"GET / HTTP/\r\n\r\n", false},  // 15 bytes, complete but too short
        {"GET  /a  HTTP/1.1\r\n\r\n", true},
        {"HEAD /a HTTP/1.0\r\n\r\n", true},
        {"get /a HTTP/1.1\r\n\r\n", false},
        {"FETCH /a HTTP/1.1\r\n\r\n", false},
        {"GET /a HTTP/2.0\r\n\r\n", false},
        {"GET /a\r\nHost: example.com\r\n\r\n", false},
        {"GET /a b HTTP/1.1\r\n\r\n", false},
        {"GET /a HTTP/1.1\r\nHost: example.com\r\n", false},  // the head does not end
        {"\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n\x00", false},
    };
    for (const auto& [text, isRequest] : cases) {
        EXPECT_EQ(HTTPRequest::parse(bytesOf(text)).has_value(), isRequest) << text;
    }
    const auto shortest = HTTPRequest::parse(bytesOf("GET / HTTP/1\r\n\r\n"));
    EXPECT_TRUE(shortest->headers.empty());
    EXPECT_TRUE(shortest->body.empty());
}

TEST(HTTPRequest, HeaderLinesAreTrimmedKeptInOrderAndLookedUpWithoutCase) {
    // The sv suffix keeps the literal's full length; as a plain C string it would end at the NUL
    // in the body. "body" is a separate literal because \x00 would otherwise take in the "b" as
    // another hex digit.
    const auto request =
        HTTPRequest::parse(bytesOf("POST /upload HTTP/1.1\r\n"
                                   "Host:\t example.com \r\n"
                                   "no colon here\r\n"
                                   "X-Empty:\r\n"
                                   "X-Wide:\u3000value\u00A0\r\n"
                                   "X-Break: \u2028kept\r\n"
                                   "Cookie: a=1\r\n"
                                   "cookie: b=2\r\n"
                                   "\r\n"
                                   "\xFF\x00"
                                   "body"sv));
    ASSERT_TRUE(request.has_value());
    // The line without a colon is skipped, while a name without a value is kept with an empty one.
    // Trimming removes tabs, U+3000 and U+00A0 but leaves U+2028 in place.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Host", "example.com"},   {"X-Empty", ""},   {"X-Wide", "value"},
        {"X-Break", "\u2028kept"}, {"Cookie", "a=1"}, {"cookie", "b=2"},
    };
    // Has to stop the test on a mismatch, since the loop indexes both lists by the expected size.
    ASSERT_EQ(request->headers.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(request->headers[i].name, expected[i].first);
        EXPECT_EQ(request->headers[i].value, expected[i].second);
    }
    EXPECT_EQ(request->header("HOST"), "example.com");
    // Of two headers whose names differ only in case, the first one sent wins.
    EXPECT_EQ(request->header("cookie"), "a=1");
    EXPECT_FALSE(request->header("referer").has_value());
    EXPECT_EQ(request->body, (Bytes{0xFF, 0x00, 'b', 'o', 'd', 'y'}));
}

TEST(HTTPRequest, HeaderNamesFoldOnlyASCIILetters) {
    // Servers read field names as ASCII: a Kelvin sign is no "k", whatever Unicode folds it to.
    const auto request =
        HTTPRequest::parse(bytesOf("GET / HTTP/1.1\r\nCoo\u212Aie: a=1\r\nUSER-AGENT: curl/7.88.1\r\n\r\n"));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->header("cookie"), std::nullopt);
    // Bytes outside ASCII still match themselves, so the header can be found under its exact
    // spelling.
    EXPECT_EQ(request->header("Coo\u212Aie"), "a=1");
    EXPECT_EQ(request->header("User-Agent"), "curl/7.88.1");
    EXPECT_EQ(request->header("User-Agen"), std::nullopt);
}

TEST(HTTPRequest, InvalidUTF8InTheHeadIsReplaced) {
    // 0xE9 opens a three-byte sequence and 0xC3 a two-byte one, but a space and a CR follow. Each
    // stray byte becomes one U+FFFD, and the space and line end after it still separate the parts.
    const auto request = HTTPRequest::parse(bytesOf("GET /caf\xE9 HTTP/1.1\r\nX-Name: \xC3\r\n\r\n"));
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->path, "/caf\uFFFD");
    EXPECT_EQ(request->header("x-name"), "\uFFFD");
}

TEST(HTTPRequest, HeadersCompareAsNameColonValueTexts) {
    // Name and value are joined by a bare colon for comparing: {"a", "b:c"} and {"a:b", "c"} both
    // give "a:b:c" and are equal, while {"a", "b"} gives "a:b" and differs.
    HTTPRequest a{.method = "GET", .path = "/", .version = "HTTP/1.1", .headers = {{"a", "b:c"}}};
    HTTPRequest b = a;
    b.headers = {{"a:b", "c"}};
    EXPECT_EQ(a, b);
    b.headers = {{"a", "b"}};
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tolva
