#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "system/DesktopAppIcons.h"

namespace sentora {
namespace {

namespace fs = std::filesystem;

TEST(DesktopAppIcons, AnEntryThatRunsTheProgramGivesItsIconAndOthersTheGenericOne) {
    QTemporaryDir folder;
    const fs::path root = folder.path().toStdString();
    fs::create_directories(root / "applications/vendor");
    fs::create_directories(root / "bin");
    const fs::path program = root / "bin/editor";
    std::ofstream(program) << "#!/bin/sh\n";
    const fs::path linked = root / "bin/edit";
    fs::create_symlink(program, linked);
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString((root / "editor.png").string())));
    // The entry names the program through a link; a later entry for it does not count.
    std::ofstream(root / "applications/vendor/editor.desktop")
        << "[Desktop Entry]\nName=Editor\nExec=env LANG=C " << linked.string()
        << " %F\nIcon=" << (root / "editor.png").string() << "\n[Desktop Action New]\nIcon=other\n";
    std::ofstream(root / "applications/zz-editor.desktop")
        << "[Desktop Entry]\nExec=" << program.string() << "\nIcon=/nonexistent.png\n";

    DesktopAppIcons icons({root / "applications", root / "missing"});
    const QIcon own = icons.icon(program.string());
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(own.pixmap(48, 48).toImage().pixelColor(24, 24), QColor(Qt::green));
    const QIcon generic = icons.icon("/usr/bin/no-such-program");
    EXPECT_FALSE(generic.isNull());
    EXPECT_NE(generic.pixmap(48, 48).toImage().pixelColor(24, 24), QColor(Qt::green));
}

}  // namespace
}  // namespace sentora
