#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "shields/Shield.h"

namespace tolva {
class ShieldSet;
}

namespace sentora {

class RuleStore;

// The content shields: the user's choice of them, which the filter settings hold, and their
// lists. The choices are written here for every caller (the Parental Controls page, the
// assistant's orders); what keeps the lists is the service's own.
class ShieldService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the shield service: model.shields")

public:
    // The state of one enabled shield's list.
    struct Status {
        int names = 0;                       // in its loaded list; 0 without one
        std::optional<tolva::Date> updated;  // the oldest of its cache files that could be read
        std::vector<std::string> failed;     // its own sources that failed in the update behind it
        friend bool operator==(const Status&, const Status&) = default;
    };
    using StatusMap = std::map<tolva::Shield, Status>;

    // `rules` holds the choices; without it nothing is enabled and nothing changes.
    explicit ShieldService(RuleStore* rules, QObject* parent = nullptr);

    // Loads the cached lists and starts its own refresh.
    virtual void start() = 0;
    // The shield file of the lists in force, as the filter takes it.
    virtual std::vector<std::uint8_t> currentShieldFile() const = 0;
    // The lists in force, decoded once when they change; none before they are loaded.
    virtual const tolva::ShieldSet* current() const = 0;

    // The lists' state, per enabled shield; whether a run of downloads is on; the sentence of the
    // last update's failures (none after one without).
    virtual const StatusMap& status() const;
    virtual bool updating() const { return false; }
    virtual const std::optional<std::string>& lastError() const;

    // ---- The user's choices ----
    std::vector<tolva::Shield> enabledShields() const;
    bool safariOnly() const;
    bool isOn(tolva::Shield shield) const;
    // The four child-safety shields and single-browser mode are all on.
    bool childSafetyOn() const;
    void setShield(tolva::Shield shield, bool on);
    // Turning it off turns single-browser mode off too.
    void setChildSafety(bool on);
    void setSafariOnly(bool on);
    // Stores, saves and sends the choice when it changes anything, then lets the lists follow.
    void apply(const std::vector<tolva::Shield>& shields, bool safariOnly);

Q_SIGNALS:
    // The lists in force changed: what `current()` gives is new.
    void currentChanged();
    void statusChanged();
    void updatingChanged();
    void lastErrorChanged();
    // The enabled shields or single-browser mode changed.
    void choicesChanged();

protected:
    RuleStore* rules() const;
    // After a choice that changed the settings: reload the lists and fetch what is stale.
    virtual void choicesApplied() {}

private:
    QPointer<RuleStore> rules_;
};

}  // namespace sentora
