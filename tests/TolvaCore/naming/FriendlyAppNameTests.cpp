/*
 * Pins the display names that FriendlyAppName derives from an app's signing ID, path and platform
 * flag. The first test runs the whole lookup on AppIdentity values; the other two call the
 * functions that split reverse-domain names and camel-case words. Expectations are exact strings,
 * so a change in wording or in which source of a name wins shows up here.
 */
#include <gtest/gtest.h>

#include "naming/FriendlyAppName.h"

namespace tolva {
namespace {

// Fixes the second and last fields, so a case varies only by signing ID, path and platform flag.
// The initializer is positional: reordering the fields of AppIdentity would change what the cases
// mean.
AppIdentity identity(std::optional<std::string> signingID, std::string path, bool platform = false) {
    return AppIdentity{std::move(signingID), std::nullopt, std::move(path), platform, false};
}

TEST(FriendlyAppName, NamesKnownProcessesReverseDomainsAndSystemServices) {
    struct Case {
        AppIdentity app;
        std::string name;
    };
    // A platform binary under /usr/libexec reads "System service (foo)", while one under /usr/bin,
    // such as curl, keeps its bare name. An .app folder in the path takes precedence, so
    // /usr/libexec/Foo.app/bar is "Foo".
    const Case cases[] = {
        {AppIdentity::unknown, "Unknown app"},
        {identity("com.example.tool", "unknown"), "unknown"},
        {identity("systemd-resolved", "/usr/lib/systemd/systemd-resolved", true), "Name lookups (system)"},
        {identity("libwebkit2gtk-4.1-0", "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitNetworkProcess", true),
         "Web pages (GNOME Web and apps)"},
        {identity("fwupd", "/usr/libexec/fwupd/fwupd", true), "Firmware updates (system)"},
        {identity("gnome-software", "/usr/bin/gnome-software", true), "GNOME Software"},
        {identity(std::nullopt, "/usr/libexec/mDNSResponder", true), "System service (mDNSResponder)"},
        {identity(std::nullopt, "/usr/libexec/foo", true), "System service (foo)"},
        {identity(std::nullopt, "/usr/lib/systemd/systemd-logind", true), "System service (systemd-logind)"},
        {identity(std::nullopt, "/Applications/Foo.app/Contents/usr/libexec/foo", true), "Foo"},
        {identity(std::nullopt, "/usr/libexec/Foo.app/bar", true), "Foo"},
        {identity(std::nullopt, "/usr/libexec/tools.app/helper/foo", true), "tools"},
        {identity(std::nullopt, "/usr/local/bin/tool"), "tool"},
        {identity(std::nullopt, "/usr/sbin/tool"), "tool"},
        {identity(std::nullopt, "/usr/bin/curl", true), "curl"},
        {identity(std::nullopt, "/app/bin/org.gnome.Nautilus"), "Nautilus"},
        {identity(std::nullopt, "/usr/libexec/com.vendor.sync-agent.xpc", true), "Sync Agent"},
    };
    for (const auto& c : cases) EXPECT_EQ(FriendlyAppName::name(c.app), c.name) << c.app.path;
    // A missing identity reads "Any app", unlike AppIdentity::unknown, which reads "Unknown app".
    EXPECT_EQ(FriendlyAppName::name(std::optional<AppIdentity>()), "Any app");
    EXPECT_EQ(FriendlyAppName::anyApp(identity(std::nullopt, "/usr/local/bin/tool")), "tool");
}

TEST(FriendlyAppName, ReverseDomainNames) {
    // The first two labels are dropped and the rest become words, with empty labels skipped. The
    // leading label is matched by exact case, so "COM" is refused. Nothing left after the
    // separators gives nullopt.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"com.vendor.Chrome.worker", "Chrome Worker"},
        {"org.vendor.my_tool-agent", "My Tool Agent"},
        {"com.apple.WebKit.Networking", "Web Kit Networking"},
        {"io..vendor..HTTPServer", "HTTP Server"},
        {"dev.vendor.élan", "Élan"},
        {"com.vendor.--_", std::nullopt},
        {"com.vendor", std::nullopt},
        {"tool", std::nullopt},
        {"edu.vendor.tool", std::nullopt},
        {"COM.vendor.tool", std::nullopt},
    };
    for (const auto& [name, words] : cases) EXPECT_EQ(FriendlyAppName::reverseDomainName(name), words) << name;
}

TEST(FriendlyAppName, CamelCaseWords) {
    using Words = std::vector<std::string>;
    // A word starts at a capital after a small letter or digit, and at the last capital of a run
    // when a small letter follows: "HTTPServer" splits before the S. Accented letters follow the
    // same rule.
    const std::pair<const char*, Words> cases[] = {
        {"SafeBrowsing", {"Safe", "Browsing"}},
        {"HTTPServer", {"HTTP", "Server"}},
        {"Mac2Go", {"Mac2", "Go"}},
        {"iCloud", {"i", "Cloud"}},
        {"ABC", {"ABC"}},
        {"already", {"already"}},
        {"ÉtéÀParis", {"Été", "À", "Paris"}},
        {"", {}},
    };
    for (const auto& [word, words] : cases) EXPECT_EQ(FriendlyAppName::camelCaseWords(word), words) << word;
}

}  // namespace
}  // namespace tolva
