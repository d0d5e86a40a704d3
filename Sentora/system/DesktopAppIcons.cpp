/*
 * Builds a map from resolved program paths to icon names out of desktop entry files, then answers
 * look-ups from it. The first icon() call fills the map through readEntries() and readEntry(), and
 * later calls reuse it. Programs in entries and the path asked for are both made canonical, so
 * symbolic links and different spellings meet at the same key. Whatever finds no usable icon gets
 * the generic one.
 */
#include "system/DesktopAppIcons.h"

#include <QApplication>
#include <QStyle>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "DesktopEntry.h"
#include "foundation/Text.h"

namespace sentora {
namespace {

namespace fs = std::filesystem;

// An entry names its program by path or by a name looked up on PATH; both sides compare as the
// file they finally name.
std::optional<std::string> resolvedProgram(const std::string& program) {
    std::error_code error;
    // A slash means a path, taken as it stands; PATH is searched only for bare names, and the
    // first folder that holds the name wins.
    if (program.find('/') != std::string::npos) {
        const auto canonical = fs::canonical(program, error);
        return error ? std::nullopt : std::optional(canonical.string());
    }
    const char* path = std::getenv("PATH");
    for (const auto& folder : tolva::text::splitDroppingEmpty(path ? path : "/usr/local/bin:/usr/bin:/bin", ":")) {
        const auto canonical = fs::canonical(fs::path(folder) / program, error);
        if (!error) return canonical.string();
    }
    return std::nullopt;
}

QIcon iconNamed(const std::string& name) {
    const auto text = QString::fromStdString(name);
    // QIcon::fromTheme looks up theme names, so an absolute path has to be opened as a file.
    if (fs::path(name).is_absolute()) return QIcon(text);
    return QIcon::fromTheme(text);
}

QIcon genericProgramIcon() {
    QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    // Widget styles need a QApplication; under a plain QGuiApplication the cast gives null and the
    // style is left alone.
    if (icon.isNull() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    }
    return icon;
}

}  // namespace

std::vector<fs::path> DesktopAppIcons::standardFolders() {
    std::vector<fs::path> folders;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // A relative XDG_DATA_HOME is ignored and the folder under HOME is used, as if the variable
    // were unset.
    if (dataHome && fs::path(dataHome).is_absolute()) {
        folders.push_back(fs::path(dataHome) / "applications");
    } else if (home && *home) {
        folders.push_back(fs::path(home) / ".local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    for (const auto& folder :
         tolva::text::splitDroppingEmpty(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share", ":")) {
        if (fs::path(folder).is_absolute()) folders.push_back(fs::path(folder) / "applications");
    }
    return folders;
}

DesktopAppIcons::DesktopAppIcons(std::vector<fs::path> entryFolders) : entryFolders_(std::move(entryFolders)) {}

QIcon DesktopAppIcons::icon(const std::string& executablePath) {
    readEntries();
    std::error_code error;
    const auto canonical = fs::canonical(executablePath, error);
    // A path that does not resolve, such as that of a deleted program, goes straight to the
    // generic icon.
    if (!error) {
        if (const auto found = iconByProgram_.find(canonical.string()); found != iconByProgram_.end()) {
            QIcon icon = iconNamed(found->second);
            if (!icon.isNull()) return icon;
        }
    }
    return genericProgramIcon();
}

void DesktopAppIcons::readEntries() {
    if (read_) return;
    // Set before the walk, so entries installed later are not seen by this object.
    read_ = true;
    for (const auto& folder : entryFolders_) {
        // Within a folder, in name order, so that the same entries always give the same icons.
        std::vector<fs::path> files;
        std::error_code error;
        // The error_code overloads do not throw: a missing folder gives no files, and a failure
        // midway ends the walk with the files found so far.
        for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->path().extension() == ".desktop" && entry->is_regular_file(error))
                files.push_back(entry->path());
        }
        std::ranges::sort(files);
        for (const auto& file : files) readEntry(file);
    }
}

void DesktopAppIcons::readEntry(const fs::path& file) {
    std::ifstream input(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    const auto entry = tolva::platform::DesktopEntry::parse(text);
    if (!entry.icon || entry.icon->empty()) return;
    // Exec goes before TryExec, and each may add its own program for the same icon.
    for (const auto& command : {entry.exec, entry.tryExec}) {
        if (!command) continue;
        const auto program = tolva::platform::DesktopEntry::commandProgram(*command);
        const auto resolved = program ? resolvedProgram(*program) : std::nullopt;
        // try_emplace keeps the first icon for a program. Folders are read in their given order,
        // so with standardFolders() the user's own entry wins over a system one for the same
        // program.
        if (resolved) iconByProgram_.try_emplace(*resolved, *entry.icon);
    }
}

}  // namespace sentora
