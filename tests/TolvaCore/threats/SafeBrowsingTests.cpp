/*
 * Covers building a Safe Browsing lookup request, reading the answer back into threat types per
 * host, and the investigation links offered for a name and an address. The request is first
 * inspected as plain data: method, header, URL and JSON body. One test then sends it to a loopback
 * server and passes the reply to the parser, which ties both halves together. The parser's result
 * is a map from host to threat types, and the link tests depend on a fixed link order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "http/CurlHTTPClient.h"
#include "json/JSON.h"
#include "support/LoopbackHTTPServer.h"
#include "threats/OSINTLinks.h"
#include "threats/SafeBrowsing.h"

namespace tolva {
namespace {

// Numbering starts at zero, so entry n of a request must be host n and a shifted or reordered list
// shows up by name.
std::vector<std::string> hostsNamed(std::size_t count) {
    std::vector<std::string> hosts;
    for (std::size_t i = 0; i < count; ++i) hosts.push_back("host" + std::to_string(i) + ".example");
    return hosts;
}

// The body is dereferenced unchecked, so the request must have one. Malformed JSON makes parse
// throw, which gtest reports as a failure.
nlohmann::json bodyOf(const HTTPClientRequest& request) { return nlohmann::json::parse(*request.body); }

TEST(SafeBrowsing, RequestHoldsAtMostFiveHundredEntries) {
    // One host more than the cap: host500.example is the one that has to be dropped.
    const auto request = SafeBrowsing::lookup("AIzaTestKey", hostsNamed(501));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->header("content-type"), "application/json");
    EXPECT_EQ(request->timeout, std::chrono::seconds(60));
    EXPECT_EQ(request->url.host(), "safebrowsing.googleapis.com");
    EXPECT_EQ(request->url.path(), "/v4/threatMatches:find");
    EXPECT_EQ(request->url.query(), "key=AIzaTestKey");

    const auto body = bodyOf(*request);
    EXPECT_EQ(body["client"]["clientId"], "sentora");
    EXPECT_EQ(body["threatInfo"]["threatTypes"].size(), 4u);
    EXPECT_EQ(body["threatInfo"]["platformTypes"], nlohmann::json::array({"ANY_PLATFORM"}));
    const auto& entries = body["threatInfo"]["threatEntries"];
    // This has to stop the test on failure, because reading index 499 of a shorter const JSON
    // array is undefined.
    ASSERT_EQ(entries.size(), 500u);
    // A bare host is sent as a full URL with scheme and root slash; parse() turns such a URL back
    // into the host.
    EXPECT_EQ(entries[0]["url"], "http://host0.example/");
    EXPECT_EQ(entries[499]["url"], "http://host499.example/");

    // No hosts still gives a request rather than an empty result, just without entries.
    EXPECT_TRUE(bodyOf(*SafeBrowsing::lookup("k", {}))["threatInfo"]["threatEntries"].empty());
}

TEST(SafeBrowsing, KeyIsEncodedAsOneQueryValue) {
    // A key with query and fragment characters reaches the server whole, as the only item.
    const std::string key = "AIza&alt=proto#x y%";
    const auto request = SafeBrowsing::lookup(key, {"bad.example"});
    ASSERT_TRUE(request);
    // Here & becomes %26, = becomes %3D, # becomes %23, the space %20 and % itself %25. Left raw,
    // the & would begin a second parameter and the # would cut the key off as a fragment.
    EXPECT_EQ(request->url.query(), "key=AIza%26alt%3Dproto%23x%20y%25");
    EXPECT_EQ(request->url.fragment(), std::nullopt);
    EXPECT_EQ(request->url.withoutQuery().find("AIza"), std::string::npos);

    testing::LoopbackHTTPServer fake;
    // The handler fills these while send() waits for the reply, so they are read only afterwards.
    // The zero counts make the checks fail if the handler never ran.
    std::string seenKey;
    std::size_t seenParams = 0;
    std::size_t seenEntries = 0;
    fake.server().Post("/v4/threatMatches:find", [&](const httplib::Request& received, httplib::Response& response) {
        seenKey = received.get_param_value("key");
        seenParams = received.params.size();
        seenEntries = nlohmann::json::parse(received.body)["threatInfo"]["threatEntries"].size();
        response.set_content(R"({"matches":[{"threatType":"MALWARE","threat":{"url":"http://bad.example/"}}]})",
                             "application/json");
    });
    fake.start();

    // Only the URL is replaced, so the method, header and body under test are the ones lookup()
    // made. The query is already encoded and is spliced in as it is; a second encoding would turn
    // %26 into %2526.
    HTTPClientRequest local = *request;
    local.url = *URL::parse(fake.baseURL() + request->url.path() + "?" + *request->url.query());
    const auto answer = CurlHTTPClient().send(local);
    ASSERT_TRUE(answer) << answer.error().message;
    // The server hands over the decoded value, so equality with the raw key proves the whole round
    // trip.
    EXPECT_EQ(seenKey, key);
    EXPECT_EQ(seenParams, 1u);
    EXPECT_EQ(seenEntries, 1u);
    EXPECT_EQ(SafeBrowsing::parse(answer->body).at("bad.example"), std::vector<std::string>{"MALWARE"});
}

TEST(SafeBrowsing, AnswersAreReadTolerantly) {
    // Of five matches, the two for bad.example merge in answer order, the one with an unreadable
    // URL and the one with a numeric type are skipped, and evil.example stays. One bad match must
    // not cost the others.
    const auto answer = SafeBrowsing::parse(JSON::bytesOf(R"({"matches": [
        {"threatType": "MALWARE", "platformType": "ANY_PLATFORM", "threat": {"url": "http://bad.example/"}, "cacheDuration": "300s"},
        {"threatType": "SOCIAL_ENGINEERING", "threat": {"url": "http://bad.example/"}},
        {"threatType": "MALWARE", "threat": {"url": "not a url"}},
        {"threatType": 3, "threat": {"url": "http://other.example/"}},
        {"threatType": "UNWANTED_SOFTWARE", "threat": {"url": "http://evil.example/"}}
    ]})"));
    EXPECT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer.at("bad.example"), (std::vector<std::string>{"MALWARE", "SOCIAL_ENGINEERING"}));
    EXPECT_EQ(answer.at("evil.example"), std::vector<std::string>{"UNWANTED_SOFTWARE"});
    // In turn: no matches key, text that isn't JSON, a root of the wrong type, a match that isn't
    // an object, and matches that isn't an array.
    for (const char* garbage : {"{}", "not json", "[]", R"({"matches": [1]})", R"({"matches": {}})"}) {
        EXPECT_TRUE(SafeBrowsing::parse(JSON::bytesOf(garbage)).empty()) << garbage;
    }
}

std::vector<std::string> texts(const std::vector<OSINTLinks::Link>& links) {
    std::vector<std::string> result;
    for (const auto& link : links) result.push_back(link.label + " " + link.address.string());
    return result;
}

TEST(OSINTLinks, NameLinksThenAddressLinks) {
    // Capitals and the trailing dot are removed from the name before it goes into a link.
    EXPECT_EQ(texts(OSINTLinks::links("Bad.Example.", "203.0.113.9")),
              (std::vector<std::string>{
                  "VirusTotal (domain) https://www.virustotal.com/gui/domain/bad.example",
                  "urlscan.io https://urlscan.io/search/#domain:bad.example",
                  "URLhaus https://urlhaus.abuse.ch/browse.php?search=bad.example",
                  "Whois https://www.whois.com/whois/bad.example",
                  "VirusTotal (IP) https://www.virustotal.com/gui/ip-address/203.0.113.9",
                  "AbuseIPDB https://www.abuseipdb.com/check/203.0.113.9",
                  "Shodan https://www.shodan.io/host/203.0.113.9",
                  "GreyNoise https://viz.greynoise.io/ip/203.0.113.9",
              }));
    EXPECT_TRUE(OSINTLinks::links("203.0.113.9", std::nullopt).empty());
    // An unreadable address loses its own four links but leaves the four for the name.
    EXPECT_EQ(OSINTLinks::links("bad.example", "not an address").size(), 4u);
    // The address keeps the spelling it was given, capitals included.
    EXPECT_EQ(OSINTLinks::links(std::nullopt, "2001:DB8::1")[2].address.string(),
              "https://www.shodan.io/host/2001:DB8::1");
    // The letter U+00FC is C3 BC in UTF-8, so the path carries percent-encoded bytes, not the
    // punycode form.
    EXPECT_EQ(OSINTLinks::links("b\u00FCcher.example", std::nullopt)[0].address.path(),
              "/gui/domain/b%C3%BCcher.example");
    // A zone suffix that would reach into the link's path or query gives no address links.
    EXPECT_TRUE(OSINTLinks::links(std::nullopt, "fe80::1%/../../admin?x=1").empty());
}

}  // namespace
}  // namespace tolva
