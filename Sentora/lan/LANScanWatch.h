#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lan/LANPresence.h"

namespace sentora {

class BackgroundWork;
class PeriodicLoop;
class RuleStore;
class Scheduler;
class UserNotifications;

// The devices seen on the local network. Once a minute it reads the kernel's neighbour cache and
// default route away from the GUI thread, merges what it read into its table, marks the gateway,
// tells the user when a watched device joins or leaves, and, when the user allows it, asks for
// the devices' names by reverse look-up. The user's names, watch flags and kinds outlive a
// restart in the database. GUI thread only.
class LANScanWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the local-network watch: model.lanScan")
    // Maps of mac, name, label, kindText, ip, online, watched, chosenKind, symbol, tileTop, tileBottom
    // and pickerHelp, seen most recently first.
    Q_PROPERTY(QVariantList devices READ deviceRows NOTIFY devicesChanged)
    Q_PROPERTY(int onlineCount READ onlineCount NOTIFY devicesChanged)
    Q_PROPERTY(bool nameLookup READ nameLookup WRITE setNameLookup NOTIFY nameLookupChanged)
    // The kinds the user may choose, in their order: maps of kind, name and symbol.
    Q_PROPERTY(QVariantList kindChoices READ kindChoices CONSTANT)

public:
    // What one look at the system found; nothing where a table could not be read.
    struct Tables {
        std::optional<std::string> neighbours;  // in the arp tool's numeric listing
        std::optional<std::string> gateway;
    };
    // The system's side. Both run away from the GUI thread, and either may block.
    struct System {
        std::function<Tables()> readTables;
        std::function<std::optional<std::string>(const std::string& address)> reverseName;
        // The kernel's tables of this network namespace, and the system's resolver.
        static System live();
    };
    struct Services {
        RuleStore* rules = nullptr;  // where the remembered devices are kept; may go first
        UserNotifications* notifications = nullptr;
        BackgroundWork* background = nullptr;
    };

    static constexpr double scanInterval = 60;
    // A look at the tables, or a name, that takes longer is given up, so the next scan still comes.
    static constexpr double tablesTimeout = 10;
    static constexpr double lookupTimeout = 5;
    static constexpr std::string_view storedKey = "lanDevices";

    LANScanWatch(System system, Services services, Scheduler& scheduler, QObject* parent = nullptr);
    ~LANScanWatch() override;

    bool isRunning() const { return loop_ != nullptr; }
    // Adds the remembered devices, then scans now and a minute after each scan has finished.
    void start();

    const tolva::LANPresence::DeviceMap& deviceTable() const { return devices_; }
    // Seen most recently first; devices seen together keep the table's order.
    std::vector<tolva::LANDevice> deviceList() const;
    int onlineCount() const;
    QVariantList deviceRows() const;
    QVariantList kindChoices() const;
    bool nameLookup() const;

    // Each changes a known device and stores the remembered ones; an unknown address does nothing.
    // A label of only white space clears it.
    Q_INVOKABLE void rename(const QString& mac, const QString& label);
    Q_INVOKABLE void setWatched(const QString& mac, bool watched);
    // A kind's raw value, or an empty text to let the guess stand again.
    Q_INVOKABLE void setKind(const QString& mac, const QString& kind);
    // Looks up the names not looked up yet, now, when the user allows look-ups; reads no table.
    Q_INVOKABLE void scanNow();
    // Stores the user's choice, then looks up names at once when it is on.
    void setNameLookup(bool on);

Q_SIGNALS:
    void devicesChanged();
    void nameLookupChanged();

private:
    using Done = std::function<void()>;

    void loadRemembered();
    void scan(Done done);
    void merge(const Tables& tables);
    void notify(const tolva::PresenceEvent& event);
    void save();
    void lookUpNames(Done done);
    void lookUpNext(std::shared_ptr<std::vector<std::pair<std::string, std::string>>> queue, Done done);
    tolva::LANDevice* device(const QString& mac);
    void changed(tolva::LANDevice& device);

    System system_;
    QPointer<RuleStore> rules_;
    UserNotifications* notifications_;
    BackgroundWork* background_;
    Scheduler& scheduler_;
    tolva::LANPresence::DeviceMap devices_;
    // "mac|ip" of every pair asked for a name: each is asked once for the life of the process.
    std::set<std::string, std::less<>> lookedUp_;
    std::shared_ptr<PeriodicLoop> loop_;
};

}  // namespace sentora
