/*
 * Installs the MIME description of rule files into a temporary data folder, builds the MIME
 * database there and asks the desktop's own tool for the type of a sample file. The user's real
 * data folder is left out of the search, so an entry installed there cannot make the test pass.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include "support/TestPaths.h"

namespace sentora {
namespace {

// Runs a tool with the desktop's data folders set to `data` alone (and the system's MIME base).
QString run(const QString& program, const QStringList& arguments, const QString& data) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", data);
    environment.insert("XDG_DATA_DIRS", data + ":/usr/share");
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // A tool that fails to start or runs past a minute is handled like a non-zero exit: the
    // failure is recorded and an empty string returned, and the calling test goes on.
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

TEST(RuleFileType, TheInstalledEntryNamesSnraFilesAsRulesThatAreText) {
    for (const char* tool : {"update-mime-database", "xdg-mime"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is missing (scripts/setup)";
    QTemporaryDir data;
    // The tool looks for package descriptions in "packages" under the folder it is given, so this
    // layout is required.
    ASSERT_TRUE(QDir(data.path()).mkpath("mime/packages"));
    ASSERT_TRUE(QFile::copy(QString(TOLVA_TEST_FIXTURES) + "/../../Sentora/Resources/sentora-rules.xml",
                            data.filePath("mime/packages/sentora-rules.xml")));
    // Has to run before the query, since it generates the lookup files, including the "subclasses"
    // file read below.
    run("update-mime-database", {data.filePath("mime")}, data.path());
    QFile rules(data.filePath("Team rules.snra"));
    ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
    rules.write("# Sentora rules\ndeny * -> *.doubleclick.net\n");
    // Closing flushes the buffered text to disk before another process looks at the file.
    rules.close();

    EXPECT_EQ(run("xdg-mime", {"query", "filetype", rules.fileName()}, data.path()), "application/x-sentora-rules");
    QFile subclasses(data.filePath("mime/subclasses"));
    ASSERT_TRUE(subclasses.open(QIODevice::ReadOnly));
    // Each line there names a type and then its parent, so this one makes rule files count as
    // plain text.
    EXPECT_TRUE(subclasses.readAll().contains("application/x-sentora-rules text/plain"));
}

}  // namespace
}  // namespace sentora
