#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <span>
#include <string>
#include <vector>

#include "intel/Finding.h"

namespace sentora {

class ClipboardWatch;
class ConnectionStore;
class IntelService;

// Connections that landed within seconds of a clipboard change, as the risk findings show them.
namespace ClipboardArmor {

// The id of the risk factor the clipboard's timing adds.
inline constexpr auto factorID = "clipboard";
// How many findings the armour asks for.
inline constexpr std::size_t findingLimit = 200;

// The findings whose report holds the clipboard factor, in the order given.
std::vector<Finding> flagged(std::span<const Finding> findings);
// The chip's hover help for that many flagged connections, or for a desktop that does not say
// when the clipboard changes.
std::string help(std::size_t flaggedCount, bool canWatch);
// What a flagged connection's row shows as its destination: the name asked for, else the name
// resolved, else the address.
std::string destination(const HostSummary& host);

}  // namespace ClipboardArmor

// What the Clipboard chip and its sheet show, following the findings while the chip is shown.
class ClipboardArmorState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::IntelService* intel READ intel WRITE setIntel NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ClipboardWatch* clipboard READ clipboard WRITE setClipboard NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("places/ClipboardWatch.h")
    Q_MOC_INCLUDE("intel/IntelService.h")
    // Hidden, it asks for no findings; shown again, it looks at once.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

    Q_PROPERTY(bool canWatch READ canWatch NOTIFY flaggedChanged)
    Q_PROPERTY(int flaggedCount READ flaggedCount NOTIFY flaggedChanged)
    // The chip's: amber while something is flagged, muted when the desktop says no change.
    Q_PROPERTY(QColor color READ color NOTIFY flaggedChanged)
    Q_PROPERTY(QString help READ help NOTIFY flaggedChanged)
    // Maps of key, app, destination, reasons: one a flagged connection, riskiest first.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY flaggedChanged)

public:
    explicit ClipboardArmorState(QObject* parent = nullptr) : QObject(parent) {}

    IntelService* intel() const;
    void setIntel(IntelService* intel);
    ConnectionStore* connections() const;
    void setConnections(ConnectionStore* connections);
    ClipboardWatch* clipboard() const;
    void setClipboard(ClipboardWatch* clipboard);
    bool shown() const { return shown_; }
    void setShown(bool shown);

    bool canWatch() const;
    int flaggedCount() const { return static_cast<int>(flagged_.size()); }
    QString help() const;
    QColor color() const;
    QVariantList rows() const;

Q_SIGNALS:
    void servicesChanged();
    void shownChanged();
    void flaggedChanged();

private:
    void refresh();

    QPointer<IntelService> intel_;
    QPointer<ConnectionStore> connections_;
    QPointer<ClipboardWatch> clipboard_;
    bool shown_ = true;
    std::vector<Finding> flagged_;
};

}  // namespace sentora
