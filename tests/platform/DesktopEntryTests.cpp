/*
 * Checks the two steps from a desktop file to its program: parse picks the keys out of the text,
 * and commandProgram takes the program out of an Exec value. Whole entries are compared, so a
 * field left out of an expected value must be unset in the result too.
 */
#include <gtest/gtest.h>

#include "DesktopEntry.h"
#include "support/Fixtures.h"

namespace tolva::platform {
namespace {

TEST(DesktopEntry, ReadsTheMainGroupOfEntriesAsPackagesWriteThem) {
    EXPECT_EQ(DesktopEntry::parse(testing::fixtureText("desktop/vim.desktop")),
              (DesktopEntry{.exec = "vim %F", .tryExec = "vim", .icon = "gvim"}));
    EXPECT_EQ(DesktopEntry::parse(testing::fixtureText("desktop/display-im6.q16.desktop")),
              (DesktopEntry{.exec = "/usr/bin/display-im6.q16 -nostdin %F", .icon = "display-im6.q16"}));
    // Keys of another group, before any group or in a comment do not count; line ends may be CR LF.
    EXPECT_EQ(DesktopEntry::parse("Icon=stray\r\n[Desktop Entry]\r\n# Exec=no\r\nExec = /bin/a \r\nIcon=a\r\n"
                                  "[Desktop Action New]\r\nExec=/bin/b\r\nIcon=b\r\n"),
              (DesktopEntry{.exec = "/bin/a", .icon = "a"}));
}

TEST(DesktopEntry, TheProgramOfAnEntrysCommand) {
    // Quotes group and a backslash escapes a quote inside them; env and its assignments are
    // skipped. A bare name comes back as it is, not resolved to a path. With only assignments or
    // an empty quoted word there is no program.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/usr/bin/firefox-esr %u", "/usr/bin/firefox-esr"},
        {"\"/opt/My App/app\" --flag", "/opt/My App/app"},
        {"\"/opt/a\\\"b\" x", "/opt/a\"b"},
        {"env GDK_BACKEND=x11 FOO=1 /usr/bin/tool %F", "/usr/bin/tool"},
        {"  gimp-2.10 %U", "gimp-2.10"},
        {"env A=1", std::nullopt},
        {"\"\" x", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [command, program] : cases) EXPECT_EQ(DesktopEntry::commandProgram(command), program) << command;
}

}  // namespace
}  // namespace tolva::platform
