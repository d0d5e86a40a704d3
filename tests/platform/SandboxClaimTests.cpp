/*
 * Turns two kinds of sandbox text into claims and compares them: a Flatpak information file gives
 * an application id with two folders, a snap's security label gives the snap's name. Text that
 * does not fit yields no claim.
 */
#include <gtest/gtest.h>

#include "SandboxClaim.h"

namespace tolva::platform {
namespace {

TEST(SandboxClaim, ReadsTheFlatpakApplicationAndWhereItsFilesLive) {
    // Both sections have a "name" key, so the section decides: org.gnome.Platform must not replace
    // org.gnome.Maps.
    EXPECT_EQ(flatpakClaim("[Application]\nname = org.gnome.Maps\n[Instance]\napp-path=/a\nruntime-path=/r\n"
                           "[Runtime]\nname=org.gnome.Platform\n"),
              (SandboxClaim{SandboxClaim::Kind::flatpak, "org.gnome.Maps", "/a", "/r"}));
    // A runtime run on its own, or a name that is no application id.
    for (const auto* info : {"[Runtime]\nname=org.gnome.Platform\n", "[Application]\nname=../../tmp/x\n",
                             "[Application]\nname=org..x\n", "[Application]\nname=\n", ""}) {
        EXPECT_FALSE(flatpakClaim(info)) << info;
    }
}

TEST(SandboxClaim, ReadsTheSnapFromItsLabel) {
    struct Case {
        const char* text;
        std::optional<std::string> snap;
    };
    // The snap is what stands between the first two dots: "snap.lxd.hook.configure" gives "lxd".
    // "snap.firefox" lacks the second dot.
    const Case labels[] = {
        {"snap.firefox.firefox (enforce)\n", "firefox"},
        {"snap.lxd.hook.configure (complain)", "lxd"},
        {"snap.firefox", std::nullopt},
        {"snap..x (enforce)", std::nullopt},
        {"unconfined\n", std::nullopt},
        {"/usr/bin/man (enforce)", std::nullopt},
    };
    for (const auto& [text, snap] : labels) {
        const auto claim = snapClaimFromLabel(text);
        EXPECT_EQ(claim ? std::optional(claim->appID) : std::nullopt, snap) << text;
    }
}

}  // namespace
}  // namespace tolva::platform
