#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "guards/CaptureProcesses.h"
#include "guards/LinuxCaptureSensors.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/ManualGuiQueue.h"
#include "support/HeldWork.h"
#include "support/ScopedEnvironment.h"
#include "support/TestPaths.h"
#include "system/AudioInputStreams.h"
#include "system/VideoDevices.h"

namespace sentora {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream file(std::string(TOLVA_TEST_FIXTURES) + "/capture/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(AudioInputStreams, RecordingStreamsOfBothSoundServersNameTheirProcesses) {
    // Two recorders on a PulseAudio null source; one stream of a recorder on a bare PipeWire,
    // whose process comes from the stream's client.
    EXPECT_EQ(parsePactlSourceOutputs(fixture("pactl-source-outputs.json")),
              (std::vector<AudioInputStream>{{8542, "parecord"}, {8541, "parecord"}}));
    EXPECT_EQ(parsePipeWireDump(fixture("pw-dump-recording.json")),
              (std::vector<AudioInputStream>{{21085, "pw-record"}}));
    EXPECT_TRUE(parsePipeWireDump(fixture("pw-dump-recording.json"), true).empty()) << "no camera streams in it";

    const struct {
        const char* name;
        const char* json;
        std::size_t streams;
    } cases[] = {
        {"a paused stream records nothing", R"([{"corked":true,"properties":{"application.process.id":"7"}}])", 0},
        {"a stream without a process", R"([{"corked":false,"properties":{"application.name":"x"}}])", 0},
        {"a process id that is not a number", R"([{"properties":{"application.process.id":"7x"}}])", 0},
        {"an answer that is not a list", R"({"index":0})", 0},
        {"cut short", R"([{"corked":false,"properties":{"application.pro)", 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(parsePactlSourceOutputs(c.json).size(), c.streams) << c.name;

    EXPECT_TRUE(isSourceOutputEvent("Event 'new' on source-output #12"));
    EXPECT_TRUE(isSourceOutputEvent("Event 'remove' on source-output #1"));
    EXPECT_FALSE(isSourceOutputEvent("Event 'change' on source #0"));
    EXPECT_FALSE(isSourceOutputEvent("Event 'new' on client #2"));
}

// Links as /proc shows descriptor tables: `proc/<pid>/fd/<fd>` names what the descriptor holds.
void link(const std::filesystem::path& proc, const std::string& pid, const std::string& fd, const std::string& target) {
    std::filesystem::create_directories(proc / pid / "fd");
    std::filesystem::create_symlink(target, proc / pid / "fd" / fd);
}

TEST(VideoDevices, HoldersAreTheProcessesWithADescriptorOnAVideoDevice) {
    QTemporaryDir root;
    const std::filesystem::path proc = root.path().toStdString();
    const auto link = [&](const std::string& pid, const std::string& fd, const std::string& target) {
        sentora::link(proc, pid, fd, target);
    };
    link("412", "0", "/dev/null");
    link("412", "7", "/dev/video0");
    link("90", "3", "socket:[1234]");
    link("1000", "4", "/dev/video2");  // this program
    link("77", "5", "/dev/videox");
    std::filesystem::create_directories(proc / "self" / "fd");
    std::filesystem::create_directories(proc / "sys");
    const std::vector<std::string> prefixes{"/dev/video"};
    EXPECT_EQ(videoDeviceHolders(proc, prefixes, 1000), (std::vector<std::int32_t>{77, 412}));
    EXPECT_TRUE(videoDeviceHolders(proc / "missing", prefixes, 1000).empty());
}

TEST(VideoDevices, AKernelThreadsTableIsReadOnceAndAProcessGivenItsIdAfterwardsIsReadAgain) {
    QTemporaryDir folder;
    const std::filesystem::path proc = folder.path().toStdString();
    const auto stat = [&](const std::string& pid, const std::string& flags) {
        std::filesystem::create_directories(proc / pid / "fd");
        std::ofstream(proc / pid / "stat")
            << pid << " (p) S 0 0 0 0 -1 " << flags << " 0 0 0 0 0 0 0 0 20 0 1 0 9 0 0\n";
    };
    stat("2", "2129984");   // a kernel thread
    stat("50", "4194304");  // a process that has closed every descriptor
    const std::vector<std::string> prefixes{"/dev/video"};
    KernelThreads threads;
    EXPECT_TRUE(videoDeviceHolders(proc, prefixes, 1, &threads).empty());

    // A kernel thread never opens a file: a device in its table here shows that it is not read.
    link(proc, "2", "3", "/dev/video0");
    link(proc, "50", "3", "/dev/video0");
    EXPECT_EQ(videoDeviceHolders(proc, prefixes, 1, &threads), std::vector<std::int32_t>{50});

    // A later process with the same id: its folder is another one (made before the old one goes,
    // so that it cannot take over its inode number).
    link(proc, "2.next", "4", "/dev/video0");
    std::filesystem::remove_all(proc / "2");
    std::filesystem::rename(proc / "2.next", proc / "2");
    EXPECT_EQ(videoDeviceHolders(proc, prefixes, 1, &threads), (std::vector<std::int32_t>{2, 50}));
}

// A child that holds a stand-in for a video device, as a camera app holds /dev/video0.
struct CameraHolder {
    explicit CameraHolder(const QString& device) {
        process.start("/bin/sh", {"-c", "exec 3<\"$0\"; exec sleep 120", device});
        process.waitForStarted(10'000);
    }
    ~CameraHolder() {
        process.kill();
        process.waitForFinished(10'000);
    }
    std::int32_t pid() const { return static_cast<std::int32_t>(process.processId()); }
    // The shell has become `sleep` with the device open: the shell holds it a moment before.
    bool holding(const std::string& device) const {
        const std::string folder = "/proc/" + std::to_string(pid());
        for (int i = 0; i < 1000; ++i) {
            std::error_code error;
            const bool isSleep = std::filesystem::read_symlink(folder + "/exe", error).filename() == "sleep";
            for (const auto& fd : std::filesystem::directory_iterator(folder + "/fd", error)) {
                if (isSleep && std::filesystem::read_symlink(fd.path(), error) == device) return true;
            }
            ::usleep(10'000);
        }
        return false;
    }
    QProcess process;
};

// The tables are read on the thread pool; the GUI thread (the test's) only installs the answer.
TEST(LinuxCaptureSensors, ACameraHolderIsSeenOnceTheTablesAreReadAndGoneAfterItCloses) {
    QTemporaryDir folder;
    const auto device = folder.path().toStdString() + "/video0";
    std::ofstream(device).put('\0');
    const auto gui = std::make_shared<ManualGuiQueue>();
    PooledWork pool(gui);
    LinuxCaptureSensors sensors({.videoDevices = {folder.path().toStdString() + "/video"},
                                 .ownPID = static_cast<std::int32_t>(::getpid()),
                                 .background = &pool});
    int changes = 0;
    sensors.whenChanged([&] { ++changes; });
    EXPECT_FALSE(sensors.read().cameraOn);
    ASSERT_TRUE(gui->waitForPending(1));
    gui->runPending();
    EXPECT_EQ(changes, 0) << "nobody holds it: nothing to look at again";

    auto holder = std::make_unique<CameraHolder>(QString::fromStdString(device));
    ASSERT_TRUE(holder->holding(device));
    const auto pid = holder->pid();
    EXPECT_FALSE(sensors.read().cameraOn) << "the look does not wait for the tables";
    ASSERT_TRUE(gui->runUntil([&] { return changes == 1; }));
    const auto reading = sensors.read();
    EXPECT_TRUE(reading.cameraOn);
    EXPECT_EQ(reading.cameraUsers, std::vector<std::int32_t>{pid});
    EXPECT_TRUE(sensors.read().cameraOn) << "nothing happened: the last answer stands";

    holder.reset();
    sensors.read();
    ASSERT_TRUE(gui->runUntil([&] { return changes == 2; }));
    EXPECT_FALSE(sensors.read().cameraOn);
}

// Readings of the tables whose answers come in late, out of order, or after the sensors are gone.
TEST(LinuxCaptureSensors, AnAnswerOlderThanTheLastReadingAskedForIsDropped) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    const auto device = (root / "video0").string();
    std::ofstream(device).put('\0');
    const auto touch = [&] { std::ifstream{device}.get(); };  // the kernel reports an open and a close
    HeldWork held;
    ImmediateWork sound;  // only the tables' readings are held
    auto sensors =
        std::make_unique<LinuxCaptureSensors>(LinuxCaptureSensors::Setup{.procRoot = root / "proc",
                                                                         .videoDevices = {(root / "video").string()},
                                                                         .ownPID = 1,
                                                                         .background = &held,
                                                                         .soundBackground = &sound});
    int changes = 0;
    sensors->whenChanged([&] { ++changes; });

    link(root / "proc", "412", "7", device);
    EXPECT_FALSE(sensors->read().cameraOn) << "read in the background, not in the look";
    ASSERT_EQ(held.pending(), 1u);
    const auto first = held.runNextWork();  // sees 412
    std::filesystem::remove_all(root / "proc" / "412");
    link(root / "proc", "500", "3", device);
    touch();
    sensors->read();
    ASSERT_EQ(held.pending(), 1u);
    const auto second = held.runNextWork();  // sees 500

    second();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sensors->read().cameraUsers, std::vector<std::int32_t>{500});
    first();
    EXPECT_EQ(changes, 1) << "the older answer is not installed";
    EXPECT_EQ(sensors->read().cameraUsers, std::vector<std::int32_t>{500});

    touch();
    sensors->read();
    ASSERT_EQ(held.pending(), 1u);
    const auto orphan = held.runNextWork();
    sensors.reset();
    orphan();  // its sensors are gone: nothing to install it in, and nothing breaks
    EXPECT_EQ(changes, 1);
}

// Where the kernel names who opened a device, a look reads only the opener's and the known
// holders' tables; every table only to make sure nothing holds a device any more.
TEST(LinuxCaptureSensors, OnlyTheTablesOfTheNamedOpenersAreReadUntilNoneHoldsADevice) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    const auto device = (root / "video0").string();
    std::ofstream(device).put('\0');
    if (!VideoDeviceEvents({(root / "video").string()}).namesOpeners()) {
        GTEST_SKIP() << "the kernel names the processes that open a file only to the administrator, on a file "
                        "system with file ids";
    }
    HeldWork held;
    ImmediateWork sound;
    LinuxCaptureSensors sensors({.procRoot = root / "proc",
                                 .videoDevices = {(root / "video").string()},
                                 .ownPID = 1,
                                 .background = &held,
                                 .soundBackground = &sound});
    sensors.read();
    held.drain();
    EXPECT_FALSE(sensors.read().cameraOn);

    // This test opens the device; another process holds it without having opened it, as a child
    // holds what its parent opened.
    const auto self = std::to_string(::getpid());
    link(root / "proc", self, "3", device);
    link(root / "proc", "412", "7", device);
    auto opened = std::make_unique<std::ifstream>(device);
    sensors.read();
    held.drain();
    EXPECT_EQ(sensors.read().cameraUsers, std::vector<std::int32_t>{::getpid()}) << "412's table was not read";

    std::filesystem::remove_all(root / "proc" / self);
    opened.reset();
    sensors.read();
    held.drain();
    EXPECT_EQ(sensors.read().cameraUsers, std::vector<std::int32_t>{412}) << "the opener let go: every table is read";
}

TEST(LinuxCaptureProcesses, AQuitReachesOnlyTheProcessTheStampNames) {
    QTemporaryDir folder;
    const auto device = folder.path().toStdString() + "/video0";
    std::ofstream(device).put('\0');
    CameraHolder holder(QString::fromStdString(device));
    ASSERT_TRUE(holder.holding(device));
    LinuxCaptureProcesses processes(nullptr);
    const auto described = processes.describe(holder.pid(), "");
    ASSERT_TRUE(described);
    EXPECT_EQ(described->user.pid, holder.pid());
    EXPECT_EQ(described->user.name, "sleep");
    EXPECT_TRUE(described->user.path && described->user.path->ends_with("/sleep"));
    EXPECT_FALSE(described->user.bundleID) << "nothing proves where it comes from without a provenance";

    // The id now held by another process (a later start, or another program) is refused.
    auto reused = described->stamp;
    reused.startTicks += 1;
    EXPECT_FALSE(processes.quit(holder.pid(), reused));
    auto other = described->stamp;
    other.executable = "/usr/bin/other";
    EXPECT_FALSE(processes.quit(holder.pid(), other));
    EXPECT_EQ(::kill(holder.pid(), 0), 0) << "still running";

    EXPECT_TRUE(processes.quit(holder.pid(), described->stamp));
    ASSERT_TRUE(holder.process.waitForFinished(10'000));
    EXPECT_EQ(holder.process.exitStatus(), QProcess::CrashExit) << "ended by its signal";
    EXPECT_FALSE(processes.quit(holder.pid(), described->stamp)) << "gone";
    EXPECT_FALSE(processes.describe(holder.pid(), "sleep"));
}

// A PulseAudio server of the test's own with a null source, and a recorder on it.
struct PrivateSoundServer {
    PrivateSoundServer() {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty() ||
            QStandardPaths::findExecutable("pactl").isEmpty() || QStandardPaths::findExecutable("parecord").isEmpty()) {
            return;
        }
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", folder.path());
        environment.insert("HOME", folder.path());
        server.setProcessEnvironment(environment);
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-L",
                                    "module-native-protocol-unix", "-L", "module-null-source source_name=guards"});
        address = "unix:" + folder.path() + "/pulse/native";
        qputenv("PULSE_SERVER", address.toUtf8());
        for (int i = 0; i < 200 && !running; ++i) {
            running = pactl({"info"}).has_value();
            if (!running) ::usleep(50'000);
        }
    }
    ~PrivateSoundServer() {
        recorder.kill();
        recorder.waitForFinished(10'000);
        server.kill();
        server.waitForFinished(10'000);
        qunsetenv("PULSE_SERVER");
    }
    static std::optional<QByteArray> pactl(const QStringList& arguments) {
        QProcess tool;
        tool.start("pactl", arguments);
        if (!tool.waitForFinished(10'000) || tool.exitCode() != 0) return std::nullopt;
        return tool.readAllStandardOutput();
    }
    void record() {
        recorder.start("parecord", {"--device=guards", "/dev/null"});
        recorder.waitForStarted(10'000);
    }
    // The server lists the recorder's stream.
    bool listsRecorder() const {
        for (int i = 0; i < 200; ++i) {
            const auto listed = pactl({"-f", "json", "list", "source-outputs"});
            if (listed && !parsePactlSourceOutputs(listed->toStdString()).empty()) return true;
            ::usleep(50'000);
        }
        return false;
    }
    QTemporaryDir folder;
    QProcess server;
    QProcess recorder;
    QString address;
    bool running = false;
};

// What the looks find, once one finds a recorder (or ten seconds of looks found none).
std::vector<AudioInputStream> lookUntilRecording(LinuxCaptureSensors& sensors) {
    auto recording = sensors.read().microphoneUsers;
    for (int i = 0; i < 200 && recording.empty(); ++i) {
        ::usleep(50'000);
        recording = sensors.read().microphoneUsers;
    }
    return recording;
}

TEST(LinuxCaptureSensors, ARecorderOnTheSoundServerIsSeenAtTheNextLookAndGoneWhenItStops) {
    PrivateSoundServer sound;
    if (!sound.running) GTEST_SKIP() << "no PulseAudio server could run here (pulseaudio, pactl, parecord)";
    double uptime = 0;
    LinuxCaptureSensors sensors({.videoDevices = {sound.folder.path().toStdString() + "/video"},
                                 .ownPID = static_cast<std::int32_t>(::getpid()),
                                 .uptime = [&] { return uptime; }});
    EXPECT_TRUE(sensors.read().microphoneUsers.empty()) << "the server's events are followed from here on";

    sound.record();
    ASSERT_TRUE(sound.listsRecorder());
    // The server tells of the new recorder a moment after it lists it.
    const auto recording = lookUntilRecording(sensors);
    ASSERT_EQ(recording.size(), 1u);
    EXPECT_EQ(recording[0].pid, static_cast<std::int32_t>(sound.recorder.processId()));

    sound.recorder.kill();
    sound.recorder.waitForFinished(10'000);
    for (int i = 0; i < 200 && !sensors.read().microphoneUsers.empty(); ++i) ::usleep(50'000);
    EXPECT_TRUE(sensors.read().microphoneUsers.empty());
}

// The event stream's tool reaches the server a second late, after a recorder has started: no
// event tells of that recorder, and the looks find it all the same.
TEST(LinuxCaptureSensors, ARecorderThatStartsBeforeTheEventStreamConnectsIsSeen) {
    PrivateSoundServer sound;
    if (!sound.running) GTEST_SKIP() << "no PulseAudio server could run here (pulseaudio, pactl, parecord)";
    const auto tools = sound.folder.path().toStdString() + "/tools";
    std::filesystem::create_directory(tools);
    std::ofstream(tools + "/pactl") << "#!/bin/sh\n[ \"$1\" = subscribe ] && sleep 1\nexec "
                                    << QStandardPaths::findExecutable("pactl").toStdString() << " \"$@\"\n";
    std::filesystem::permissions(tools + "/pactl", std::filesystem::perms::owner_all);
    const auto path = tools + ":" + std::getenv("PATH");
    const tolva::testing::ScopedEnvironment slowSubscriber{{"PATH", path.c_str()}};
    LinuxCaptureSensors sensors({.videoDevices = {sound.folder.path().toStdString() + "/video"},
                                 .ownPID = static_cast<std::int32_t>(::getpid()),
                                 .uptime = [] { return 0.0; }});
    EXPECT_TRUE(sensors.read().microphoneUsers.empty());

    sound.record();
    ASSERT_TRUE(sound.listsRecorder());
    const auto recording = lookUntilRecording(sensors);
    ASSERT_EQ(recording.size(), 1u);
    EXPECT_EQ(recording[0].pid, static_cast<std::int32_t>(sound.recorder.processId()));
}

// Listing the recorders runs a tool that can take seconds: it runs in the background, a look shows
// the last finished listing, and of two listings under way only the later one's answer counts.
TEST(LinuxCaptureSensors, TheSoundServersRecordersAreListedInTheBackgroundAndOnlyTheLatestCounts) {
    PrivateSoundServer sound;
    if (!sound.running) GTEST_SKIP() << "no PulseAudio server could run here (pulseaudio, pactl, parecord)";
    HeldWork held;
    LinuxCaptureSensors sensors({.videoDevices = {sound.folder.path().toStdString() + "/video"},
                                 .ownPID = static_cast<std::int32_t>(::getpid()),
                                 .uptime = [] { return 0.0; },
                                 .background = &held});
    int changes = 0;
    sensors.whenChanged([&] { ++changes; });
    EXPECT_TRUE(sensors.read().microphoneUsers.empty());
    held.drain();
    EXPECT_EQ(changes, 0) << "nothing records yet";
    // Looks until the server's event asks for a listing; each look shows what was listed last.
    const auto lookUntilAListingIsAsked = [&] {
        for (int i = 0; i < 200 && held.pending() == 0; ++i) {
            EXPECT_TRUE(sensors.read().microphoneUsers.empty() || changes > 0);
            if (held.pending() == 0) ::usleep(50'000);
        }
        return held.pending() > 0;
    };

    sound.record();
    ASSERT_TRUE(sound.listsRecorder());
    ASSERT_TRUE(lookUntilAListingIsAsked());
    EXPECT_TRUE(sensors.read().microphoneUsers.empty()) << "listed in the look, not in the background";
    held.drain();
    EXPECT_EQ(changes, 1);
    const auto first = static_cast<std::int32_t>(sound.recorder.processId());
    ASSERT_EQ(sensors.read().microphoneUsers.size(), 1u);
    EXPECT_EQ(sensors.read().microphoneUsers[0].pid, first);

    // The recorder stops and another starts: the slow listing from in between comes in last.
    sound.recorder.kill();
    sound.recorder.waitForFinished(10'000);
    ASSERT_TRUE(lookUntilAListingIsAsked());
    const auto between = held.runNextWork();
    held.drain();
    sound.record();
    ASSERT_TRUE(sound.listsRecorder());
    ASSERT_TRUE(lookUntilAListingIsAsked());
    const auto latest = held.runNextWork();
    held.drain();
    latest();
    between();
    const auto recording = sensors.read().microphoneUsers;
    ASSERT_EQ(recording.size(), 1u) << "the older, empty listing replaced the newer one";
    EXPECT_EQ(recording[0].pid, static_cast<std::int32_t>(sound.recorder.processId()));
}

}  // namespace
}  // namespace sentora
