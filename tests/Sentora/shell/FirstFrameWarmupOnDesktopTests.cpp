#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "shell/FirstFrameWarmup.h"
#include "shell/SentoraApp.h"
#include "shell/WindowRouter.h"
#include "support/AppWithoutFilter.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

constexpr int warmupCeilingMs = 30'000;

// What Qt logs while it runs: the GL programs each thread linked or took from Qt's program cache
// (by their sources' key), and every warning.
struct WarmupQtLog {
    struct Program {
        QThread* thread;
        QString threadName;
        QString key;
    };
    std::mutex mutex;
    std::vector<Program> programs;
    QStringList warnings;

    static WarmupQtLog*& current() {
        static WarmupQtLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        auto* log = current();
        if (!log) return;
        std::lock_guard lock(log->mutex);
        static const QRegularExpression key(QStringLiteral("key ([0-9a-f]+)"));
        if (QLatin1String(context.category) == QLatin1String("qt.opengl.diskcache")) {
            if (const auto found = key.match(message); found.hasMatch()) {
                auto* thread = QThread::currentThread();
                log->programs.push_back({thread, thread->objectName(), found.captured(1)});
            }
        } else if (type == QtWarningMsg || type == QtCriticalMsg) {
            log->warnings.append(message);
        }
    }

    WarmupQtLog() {
        current() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("qt.opengl.diskcache.debug=true"));
        previous_ = qInstallMessageHandler(&WarmupQtLog::handle);
    }
    ~WarmupQtLog() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        current() = nullptr;
    }

    std::set<QString> keys(const std::function<bool(const Program&)>& which) {
        std::lock_guard lock(mutex);
        std::set<QString> found;
        for (const auto& program : programs) {
            if (which(program)) found.insert(program.key);
        }
        return found;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// The warm-up exists to spare the main window's render thread its first compiles: every program
// the window's first frame draws with must be one the warm-up drew with before. A kind of
// drawing added to the first frame and not to the warm-up's scene fails here.
TEST(FirstFrameWarmupOnDesktop, TheMainWindowsFirstFrameDrawsOnlyProgramsTheWarmupDrew) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    tolva::testing::TemporaryFolder folder;
    // A cache of its own, where no first frame was drawn before: the warm-up runs.
    const auto cacheBefore = qgetenv("XDG_CACHE_HOME");
    setenv("XDG_CACHE_HOME", folder.path().c_str(), 1);
    const auto restoreCache = qScopeGuard([&] {
        if (cacheBefore.isNull()) {
            unsetenv("XDG_CACHE_HOME");
        } else {
            setenv("XDG_CACHE_HOME", cacheBefore.constData(), 1);
        }
    });
    WarmupQtLog log;
    SentoraApp app(testing::appWithoutFilter(folder));
    app.launch();
    auto* main = app.windows().window("main");
    ASSERT_NE(main, nullptr);
    std::atomic<QThread*> renderThread = nullptr;
    std::atomic<std::size_t> programsByFirstFrame = 0;
    std::atomic<bool> drawn = false;
    QObject::connect(
        main, &QQuickWindow::beforeRendering, main, [&] { renderThread = QThread::currentThread(); },
        Qt::DirectConnection);
    QObject::connect(
        main, &QQuickWindow::frameSwapped, main,
        [&] {
            if (drawn) return;
            std::lock_guard lock(log.mutex);
            programsByFirstFrame = log.programs.size();
            drawn = true;
        },
        Qt::DirectConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.load(); }, warmupCeilingMs));
    // The warm-up is let go of after the first frame: by then all it drew is logged.
    QTest::qWait(500);

    std::vector<WarmupQtLog::Program> firstFrame;
    {
        std::lock_guard lock(log.mutex);
        firstFrame.assign(log.programs.begin(), log.programs.begin() + static_cast<long>(programsByFirstFrame.load()));
    }
    std::set<QString> window;
    for (const auto& program : firstFrame) {
        if (program.thread == renderThread.load()) window.insert(program.key);
    }
    if (window.empty()) GTEST_SKIP() << "Qt keeps no GL program cache here (QT_DISABLE_SHADER_DISK_CACHE?)";
    const auto warmed =
        log.keys([](const WarmupQtLog::Program& program) { return program.threadName == "FirstFrameWarmup"; });
    for (const auto& key : window) EXPECT_TRUE(warmed.contains(key)) << "not warmed: program " << key.toStdString();
}

// The GL stack's disk cache entries (compiled pipelines, linked programs) under a cache folder.
std::set<std::string> cachedPipelines(const std::filesystem::path& cache) {
    std::set<std::string> entries;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(cache / "mesa_shader_cache", error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file() && it->path().filename() != "index") entries.insert(it->path().filename().string());
    }
    return entries;
}

// The GL stack writes its cache on a thread of its own: waits until nothing has come for a while
// (without the event loop, so that it can hold up the thread it runs on).
std::set<std::string> settledPipelines(const std::filesystem::path& cache) {
    auto seen = cachedPipelines(cache);
    for (int quiet = 0; quiet < 5;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto now = cachedPipelines(cache);
        quiet = now == seen ? quiet + 1 : 0;
        seen = std::move(now);
    }
    return seen;
}

std::filesystem::path cacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).toStdString();
}

// Where a child notes what was in the cache when the main window's first frame was drawn.
std::filesystem::path firstFrameList(const std::filesystem::path& cache) { return cache / "at-first-frame"; }

// What a child run of this test does, in a process of its own (the GL stack picks its cache folder
// once a process): draw the warm-up's scene alone, or the main window's first frame alone.
constexpr const char* childRole = "SENTORA_WARMUP_TEST_ROLE";

void drawAsChild(const QString& role) {
    if (role == QLatin1String("warm-up")) {
        QQmlEngine engine;
        auto warmup = FirstFrameWarmup::start(engine, FirstFrameWarmup::mainWindowDrawings());
        ASSERT_NE(warmup, nullptr);
        warmup->draw();
        ASSERT_TRUE(QTest::qWaitFor([&] { return warmup->finished(); }, warmupCeilingMs));
        settledPipelines(cacheFolder());
        return;
    }
    // The mark makes the program skip its own warm-up.
    FirstFrameWarmup::markDrawn(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                QStringLiteral("/first-frame-drawn"));
    tolva::testing::TemporaryFolder folder;
    SentoraApp app(testing::appWithoutFilter(folder));
    // The main window alone: the program's other windows draw after its first frame.
    app.windows().open("main");
    auto* main = app.windows().window("main");
    ASSERT_NE(main, nullptr);
    std::atomic<bool> drawn = false;
    QObject::connect(
        main, &QQuickWindow::frameSwapped, main,
        [&] {
            if (drawn) return;
            // On the render thread, held up meanwhile: later frames compile more (the mascot).
            std::ofstream list(firstFrameList(cacheFolder()));
            for (const auto& entry : settledPipelines(cacheFolder())) list << entry << '\n';
            drawn = true;
        },
        Qt::DirectConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.load(); }, warmupCeilingMs));
}

// Runs this test again as a child in `role`, with `cache` as its cache folder; the GL stack has
// written all it compiled once the child has ended.
void runChild(const char* role, const std::filesystem::path& cache) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childRole), QString::fromLatin1(role));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(cache.string()));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    ASSERT_TRUE(child.waitForFinished(2 * warmupCeilingMs)) << role;
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << role;
    ASSERT_EQ(child.exitCode(), 0) << role;
}

// A software renderer compiles a pipeline for each shader and each state it draws with,
// the layout of the pixels drawn into among them: the warm-up spares the window only the
// pipelines it compiled alike. Drawn after the warm-up, the main window's first frame compiles at
// most a third of what it compiles alone (a warm-up drawing into a plain texture leaves it over
// half, as does a kind of drawing missing from the scene).
TEST(FirstFrameWarmupOnDesktop, TheMainWindowsFirstFrameFindsMostOfItsPipelinesCompiledByTheWarmup) {
    if (const auto role = qEnvironmentVariable(childRole); !role.isEmpty()) {
        drawAsChild(role);
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    tolva::testing::TemporaryFolder folder;
    const auto warmed = folder / "warmed";
    const auto alone = folder / "alone";
    runChild("warm-up", warmed);
    const auto byWarmup = cachedPipelines(warmed);
    if (byWarmup.empty()) GTEST_SKIP() << "the GL stack keeps no disk cache here (MESA_SHADER_CACHE_DISABLE?)";
    runChild("main window", warmed);
    runChild("main window", alone);

    const auto atFirstFrame = [](const std::filesystem::path& cache) {
        std::set<std::string> entries;
        std::ifstream list(firstFrameList(cache));
        for (std::string entry; std::getline(list, entry);) entries.insert(entry);
        return entries;
    };
    std::size_t compiledAfterWarmup = 0;
    for (const auto& entry : atFirstFrame(warmed)) compiledAfterWarmup += byWarmup.contains(entry) ? 0 : 1;
    const auto compiledAlone = atFirstFrame(alone).size();
    ASSERT_GT(compiledAlone, 0u);
    EXPECT_LE(compiledAfterWarmup * 3, compiledAlone)
        << "after the warm-up the window compiled " << compiledAfterWarmup << " of its " << compiledAlone;
}

// The scene draws whole, with no warning (a shader file of its drawings gone, a type renamed);
// one that does not load leaves the warm-up with nothing to draw, and nothing breaks.
TEST(FirstFrameWarmupOnDesktop, DrawsItsSceneWithoutWarningsAndSkipsOneThatDoesNotLoad) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    struct Case {
        const char* name;
        QUrl scene;
        bool drawn;
    };
    const Case cases[] = {
        {"the main window's drawings", FirstFrameWarmup::mainWindowDrawings(), true},
        {"no such scene", QUrl(QStringLiteral("qrc:/qt/qml/Sentora/Shell/NoSuchScene.qml")), false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        QQmlEngine engine;
        WarmupQtLog log;
        auto warmup = FirstFrameWarmup::start(engine, each.scene);
        ASSERT_NE(warmup, nullptr);
        warmup->draw();
        ASSERT_TRUE(QTest::qWaitFor([&] { return warmup->finished(); }, warmupCeilingMs));
        EXPECT_EQ(warmup->drew(), each.drawn);
        warmup.reset();
        if (each.drawn) {
            EXPECT_TRUE(log.warnings.isEmpty()) << log.warnings.join('\n').toStdString();
        }
    }
}

// Once the main window has drawn, later launches skip the warm-up; a mark of another build or Qt
// does not count.
TEST(FirstFrameWarmup, KnowsWhetherThisBuildDrewTheFirstFrameBefore) {
    tolva::testing::TemporaryFolder folder;
    const auto mark = QString::fromStdString((folder / "cache" / "first-frame-drawn").string());
    EXPECT_FALSE(FirstFrameWarmup::drawnBefore(mark));
    FirstFrameWarmup::markDrawn(mark);
    EXPECT_TRUE(FirstFrameWarmup::drawnBefore(mark));

    QFile other(mark);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    other.write("6.2.0 1");
    other.close();
    EXPECT_FALSE(FirstFrameWarmup::drawnBefore(mark));
    FirstFrameWarmup::markDrawn(mark);
    EXPECT_TRUE(FirstFrameWarmup::drawnBefore(mark));
}

}  // namespace
}  // namespace sentora
