/*
 * Checks URL parsing and percent-encoding by comparing results with literal text. The parse cases
 * read single parts back from one accepted URL, while the refusal cases need just the empty
 * result. The encoding cases run apart from parsing and show that the set of bytes left as they
 * are differs between query value, host and path.
 */
#include <gtest/gtest.h>

#include "foundation/URL.h"

namespace tolva {
namespace {

TEST(URL, SplitsAbsoluteURLsIntoTheirParts) {
    const auto url = URL::parse("https://User@Example.COM:8443/a/b%20c?key=x&y=1#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->string(), "https://User@Example.COM:8443/a/b%20c?key=x&y=1#frag");
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "Example.COM");
    EXPECT_EQ(url->port(), 8443);
    EXPECT_EQ(url->path(), "/a/b%20c");
    EXPECT_EQ(url->query(), "key=x&y=1");
    EXPECT_EQ(url->fragment(), "frag");
    // The user part goes along with the query and fragment, while the port and the escapes in the
    // path stay.
    EXPECT_EQ(url->withoutQuery(), "https://Example.COM:8443/a/b%20c");

    // The host comes back without its brackets, and withoutQuery has to put them back, or the port
    // could not be told from the address.
    EXPECT_EQ(URL::parse("http://[2001:db8::1]/x")->host(), "2001:db8::1");
    EXPECT_EQ(URL::parse("http://[2001:db8::1]/x?k=1")->withoutQuery(), "http://[2001:db8::1]/x");
    EXPECT_EQ(URL::parse("hxxp://evil.example/")->host(), "evil.example");
    EXPECT_EQ(URL::parse("https://example.com")->path(), "/");
}

TEST(URL, RefusesTextThatIsNotAnAbsoluteURL) {
    for (const char* text : {"", "example.com/login", "/just/a/path", "https://exa mple.com/", "http://host:99999/",
                             "https://example.com/a b", "not a url"}) {
        EXPECT_FALSE(URL::parse(text)) << text;
    }
    // Read as a C string this would be https://evil.example with the rest kept apart.
    using namespace std::string_view_literals;
    // The sv literals carry their length, so the NUL and what follows it reach parse.
    for (const auto text : {"https://evil.example\0.good.example/"sv, "https://example.com/a\0b"sv, "\0"sv}) {
        EXPECT_FALSE(URL::parse(text)) << text.substr(0, text.find('\0'));
    }
}

TEST(URL, PercentEncodingKeepsQueryValuesAndHostsInTheirPlace) {
    EXPECT_EQ(url::percentEncodedQueryValue("cpe:2.3:a:x:y:1.0:*"), "cpe:2.3:a:x:y:1.0:*");
    // A percent sign in a query value is data and becomes %25, whereas the path case below keeps
    // an existing %20 as it stands.
    EXPECT_EQ(url::percentEncodedQueryValue("a&b=c+d#e%f g\\"), "a%26b%3Dc%2Bd%23e%25f%20g%5C");
    EXPECT_EQ(url::percentEncodedQueryValue("é"), "%C3%A9");
    EXPECT_EQ(url::percentEncodedHost("bücher.example"), "b%C3%BCcher.example");
    EXPECT_EQ(url::percentEncodedHost("a/b?c#d"), "a%2Fb%3Fc%23d");
    EXPECT_EQ(url::percentEncodedPath("/caf\u00E9/a%20b/x y"), "/caf%C3%A9/a%20b/x%20y");
}

}  // namespace
}  // namespace tolva
