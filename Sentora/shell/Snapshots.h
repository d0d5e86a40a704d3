#pragma once

#include <QFlags>
#include <QString>
#include <optional>
#include <span>

#include "navigation/Page.h"

namespace sentora {

// The sample data a still picture draws over, besides the protected machine every one shows.
enum class SnapshotSample {
    traffic = 0x01,               // a minute and a half of two apps' traffic, and a few destinations blocked
    activity = 0x02,              // the Activity page's destinations, and shield lists that hold two of them
    protection = 0x04,            // the Protection page's settings, in the mode the variant names
    rulesFile = 0x08,             // a colleague's rules file, open for import
    prompt = 0x10,                // the prompt panel with the sample prompt the identifier names
    updateOffer = 0x20,           // an update checker that has found a newer release
    wifiWarning = 0x40,           // a joined network that offers weaker security than remembered
    thinking = 0x80,              // a command centre still reading its order
    suggestions = 0x100,          // destinations without a rule, the autopilot's answers and habits, AI agents
    modelServer = 0x200,          // the local model server in the state the variant names
    helpHighlight = 0x400,        // "Show Me Where" pointing at the Protection page's security modes
    rules = 0x800,                // rules of every origin and kind of destination, some used, one off
    lan = 0x4000,                 // a home network's devices, one gone a while, and apps denied from a USB stick
    shields = 0x8000,             // five shields on, their lists in every state, and their block counts
                                  // (paused when the variant says "paused")
    globe = 0x10000,              // destinations around the world with a minute of traffic and a surge
    wifi = 0x20000,               // a café's Wi-Fi in the state the variant names, and places with networks
    guards = 0x100000,            // camera and microphone sessions, clipboard findings, the Bluetooth state
    activitySession = 0x1000000,  // a focus session of two hours, running
    orders = 0x2000000,           // the Ask bar's command centre in the state the variant names
    preferences = 0x4000000,      // three preferences the user told the assistant
    threats = 0x400000,           // flagged destinations, apps with known flaws and threat data that is on
    assistantReady = 0x800000,    // an assistant whose model server is ready
};
Q_DECLARE_FLAGS(SnapshotSamples, SnapshotSample)
Q_DECLARE_OPERATORS_FOR_FLAGS(SnapshotSamples)

// One still picture that `sentora --snapshot <id>` draws: a window of the router (or the prompt
// panel), the main window's page, the variant handed to the view's `showVariant` hook (the
// page's, else the window's), and the samples it draws over.
struct Snapshot {
    static constexpr const char* promptPanel = "prompt-panel";

    const char* id;
    const char* window;
    std::optional<Page> page = std::nullopt;
    const char* variant = "";
    SnapshotSamples samples = {};
};

namespace Snapshots {

// Every snapshot, in the order they are listed.
std::span<const Snapshot> all();
// The snapshot called `id`; none for an unknown one.
const Snapshot* named(const QString& id);

}  // namespace Snapshots
}  // namespace sentora
