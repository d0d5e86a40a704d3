// The application's entry: the live application, or one still drawing in snapshot mode.

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>
#include <cstdio>
#include <cstring>

#include "Log.h"
#include "NonDumpable.h"
#include "assistant/AppLanguageSetting.h"
#include "foundation/Localization.h"
#include "link/TolvaIDs.h"
#include "shell/CatalogueTranslator.h"
#include "shell/HeapTrim.h"
#include "shell/QmlModules.h"
#include "shell/SceneGraphSettings.h"
#include "shell/SentoraApp.h"
#include "shell/SnapshotMode.h"

namespace {

// The filter program the link must find at the other end: the one installed beside this
// program, unless the command line names another.
std::filesystem::path defaultFilterProgram() {
    const auto here = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
    for (const auto& candidate : {here / "../sbin/tolva-filter", here / "tolva-filter"}) {
        std::error_code error;
        if (std::filesystem::exists(candidate, error)) return std::filesystem::weakly_canonical(candidate, error);
    }
    return "/usr/sbin/tolva-filter";
}

// Still pictures are drawn in the system's language, whatever the user chose for the program.
bool drawsSnapshots(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--snapshot", 10) == 0 || std::strcmp(argv[i], "--list-snapshots") == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    sentora::mapLargeBlocksApart();
    sentora::applySceneGraphSettings();
    QApplication::setApplicationName("Sentora");
    QApplication::setOrganizationName("Sentora");
    // The chosen language reaches the environment before anything reads it.
    if (!drawsSnapshots(argc, argv)) {
        QSettings settings;
        sentora::AppLanguageSetting::applyStored(settings);
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    sentora::registerQmlModules();
    // QML's texts and Qt's own come from the catalogues the C++ texts use.
    sentora::CatalogueTranslator translator(tolva::localized);
    QApplication::installTranslator(&translator);

    QCommandLineParser parser;
    parser.setApplicationDescription("Sentora, the per-application firewall.");
    parser.addHelpOption();
    const QCommandLineOption snapshot("snapshot", "Draw one window with sample data and exit.", "id");
    const QCommandLineOption out("out", "The PNG file the snapshot is written to.", "file");
    const QCommandLineOption size("size", "The snapshot's size, as WIDTHxHEIGHT.", "size");
    const QCommandLineOption list("list-snapshots", "List what --snapshot can draw.");
    const QCommandLineOption filter("filter", "The filter program expected at the other end of the link.", "program");
    const QCommandLineOption unprivileged(
        "unprivileged-filter",
        "Start the filter as this user, on its simulated source, instead of the system's service.");
    const QCommandLineOption running(
        "filter-running", "The filter was started with this program (as scripts/run does): connect to it at once.");
    parser.addOptions({snapshot, out, size, list, filter, unprivileged, running});
    parser.process(application);

    if (parser.isSet(list)) {
        for (const auto& id : sentora::SnapshotMode::ids()) std::printf("%s\n", qPrintable(id));
        return 0;
    }
    if (parser.isSet(snapshot)) {
        sentora::SnapshotMode::Request request{.id = parser.value(snapshot), .out = parser.value(out), .size = {}};
        if (request.out.isEmpty()) {
            std::fprintf(stderr, "sentora: --snapshot needs --out <file.png>\n");
            return 2;
        }
        if (parser.isSet(size)) {
            request.size = sentora::SnapshotMode::parseSize(parser.value(size));
            if (!request.size) {
                std::fprintf(stderr, "sentora: --size takes WIDTHxHEIGHT\n");
                return 2;
            }
        }
        return sentora::SnapshotMode::render(request);
    }

    tolva::platform::configureLogging(tolva::platform::logOutputFromEnvironment(), tolva::TolvaIDs::logSubsystem);
    // Other processes of this user may not attach to the process that steers the firewall. A
    // filter running as this same user (a developer's run) must still be able to check it.
    if (!parser.isSet(unprivileged)) {
        if (const auto closed = tolva::platform::makeNonDumpable(); !closed) {
            tolva::platform::logger("app")->warn("cannot close the application to debuggers: {}",
                                                 closed.error().message());
        }
    }
    const auto filterProgram =
        parser.isSet(filter) ? std::filesystem::path(parser.value(filter).toStdString()) : defaultFilterProgram();
    const std::optional<std::uint32_t> filterUser = parser.isSet(unprivileged) ? getuid() : 0u;
    using Starter = sentora::FilterSetup::Starter;
    const auto starter = parser.isSet(unprivileged) ? Starter::application
                         : parser.isSet(running)    ? Starter::caller
                                                    : Starter::serviceManager;
    sentora::SentoraApp app({.link = {.socketPath = sentora::LinkExtensionClient::defaultSocketPath(),
                                      .filter = tolva::platform::PeerRequirement(filterProgram, filterUser)},
                             .program = filterProgram,
                             .starter = starter});
    app.launch();
    return QApplication::exec();
}
