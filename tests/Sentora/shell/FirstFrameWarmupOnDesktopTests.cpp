#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>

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
