#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "capture/CaptureTracker.h"
#include "capture/CaptureTraffic.h"
#include "connections/HostKey.h"
#include "globe/GlobeArcs.h"
#include "guards/CapturePermissions.h"
#include "guards/CaptureProcesses.h"
#include "guards/CaptureSensors.h"
#include "identity/AppIdentity.h"
#include "scheduling/Scheduler.h"

namespace sentora {

class ConnectionStore;
class PeriodicLoop;

// Notices when the camera or microphone is in use, names the app, follows the traffic that app
// makes meanwhile, and keeps the last ended sessions in "capture-sessions.json". It offers the
// log's remedies: taking a permission away and quitting the app. It lives on the GUI thread.
class CaptureWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the capture watch: model.capture")
    Q_PROPERTY(int activeCount READ activeCount NOTIFY activeChanged)
    Q_PROPERTY(int historyCount READ historyCount NOTIFY historyChanged)

public:
    static constexpr std::size_t historyLimit = 200;
    static constexpr std::size_t destinationLimit = 20;
    static constexpr double lookPeriod = 1;

    // What it looks with; missing parts see nothing, store nothing and change nothing.
    struct Setup {
        std::unique_ptr<CaptureSensors> sensors;
        std::unique_ptr<CaptureProcesses> processes;
        std::unique_ptr<CapturePermissions> permissions;
        std::optional<std::filesystem::path> historyFile;
        std::optional<std::int32_t> ownPID;
    };
    using Counters = tolva::CaptureTraffic::Counters<HostKey, HostKeyHash, HostKeyEqual>;

    // `connections` may be absent (sessions then carry no traffic); it outlives the watch.
    CaptureWatch(Scheduler& scheduler, ConnectionStore* connections, Setup setup, QObject* parent = nullptr);
    ~CaptureWatch() override;

    virtual bool isStarted() const { return loop_ != nullptr; }
    // Looks every second from now on, until the application ends.
    virtual void start();
    // One look at the system.
    void look();

    // In progress, in the order they started; ended, newest first.
    const std::vector<tolva::CaptureSession>& active() const { return active_; }
    const std::vector<tolva::CaptureSession>& history() const { return history_; }
    int activeCount() const { return static_cast<int>(active_.size()); }
    int historyCount() const { return static_cast<int>(history_.size()); }
    // Forgets the ended sessions (the file then holds an empty list); live ones stay.
    void clearHistory();

    // The connection store's hosts whose app is capturing now, with its devices.
    GlobeArcs::CaptureByHost sessions() const;
    // The identities the connection store has seen of the session's app, one per app key.
    std::vector<tolva::AppIdentity> identitiesOf(const tolva::CaptureSession& session) const;

    // Takes the app's permission for the session's device away; `done` gets nothing on success,
    // else a sentence for the user.
    void revokePermission(const tolva::CaptureSession& session, CapturePermissions::Done done);
    // Asks the app to quit: only the process of a live session, while its id still names that
    // process. Nothing when asked, else why not.
    std::optional<std::string> quitApp(const tolva::CaptureSession& session);

    // Still drawings: these lists instead of what the system shows.
    void showSamples(std::vector<tolva::CaptureSession> active, std::vector<tolva::CaptureSession> history);

Q_SIGNALS:
    void activeChanged();
    void historyChanged();

private:
    struct Seen {
        std::int32_t pid = 0;
        ProcessStamp stamp;
    };

    std::optional<tolva::CaptureUser> describe(std::int32_t pid, const std::string& fallbackName,
                                               std::unordered_map<std::int32_t, ProcessStamp>& stamps);
    Counters currentBytes(const std::optional<tolva::CaptureUser>& user) const;
    void updateTraffic(tolva::CaptureSession& session) const;
    tolva::CaptureDestination destination(const HostKey& key, const tolva::CaptureBytes& bytes) const;
    void ended(tolva::CaptureSession session);
    void loadHistory();
    void saveHistory() const;

    Scheduler& scheduler_;
    ConnectionStore* connections_;
    Setup setup_;
    tolva::CaptureTracker tracker_;
    std::vector<tolva::CaptureSession> active_;
    std::vector<tolva::CaptureSession> history_;
    std::unordered_map<tolva::UUID, Counters> baselines_;
    std::unordered_map<tolva::UUID, Seen> seen_;
    std::shared_ptr<PeriodicLoop> loop_;
};

}  // namespace sentora
