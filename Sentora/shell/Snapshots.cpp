#include "shell/Snapshots.h"

#include <algorithm>

namespace sentora::Snapshots {
namespace {

using enum SnapshotSample;
constexpr const char* panel = Snapshot::promptPanel;

const Snapshot table[] = {
    {"main", "main", Page::home, "", traffic},
    {"main-world-map", "main", Page::globe, "", globe},
    {"main-activity", "main", Page::connections},
    // The Threats page with findings, scrolled to its data card (the counters in one row at full
    // width, three over two at 960), a card's story open, the investigation sheet without and
    // with the assistant and with its details, and the page before any threat data.
    {"main-threats", "main", Page::threats, "", threats},
    {"main-threats-data", "main", Page::threats, "data", threats},
    {"main-threats-timeline", "main", Page::threats, "timeline", threats},
    {"main-threats-sheet", "main", Page::threats, "sheet", threats},
    {"main-threats-sheet-assistant", "main", Page::threats, "sheet", threats | assistantReady},
    {"main-threats-sheet-details", "main", Page::threats, "sheetDetails", threats},
    {"main-threats-empty", "main", Page::threats},
    {"main-suggestions", "main", Page::suggested, "", SnapshotSample::suggestions},
    {"main-rules", "main", Page::rules},
    {"main-protection", "main", Page::firewall},
    {"main-parental-controls", "main", Page::parental},
    {"main-setup", "main", Page::setup},
    // Home with the answer-mode picker of the sidebar open.
    {"main-pickers", "main", std::nullopt, "modePicker"},
    {"welcome", "welcome"},
    {"setup", "setup"},
    {"setup-cards", "setup-cards"},
    {"help", "help"},
    // The help window answering a question, and finding nothing for another.
    {"help-search", "help", std::nullopt, "search"},
    {"help-nothing", "help", std::nullopt, "nothing"},
    // "Show Me Where" glowing round a control, and the hover card of a sidebar row.
    {"main-help-highlight", "main", Page::firewall, "", protection | helpHighlight},
    {"main-help-hover", "main", std::nullopt, "hoverCard", traffic},
    {"main-go-menu", "main", std::nullopt, "goMenu", traffic},
    {"main-help-menu", "main", std::nullopt, "helpMenu", traffic},
    {"about", "about"},
    {"about-update", "about", std::nullopt, "", updateOffer},
    {"settings", "settings"},
    // Each section of the Settings window at the top; the wait beyond what the filter holds; the
    // fonts' custom table, with the Latin headings' menu open.
    {"settings-held-deadline", "settings", std::nullopt, "newConnections.held"},
    {"settings-menubar", "settings", std::nullopt, "menuBar"},
    // The language section, just opened and after a choice.
    {"settings-language", "settings", std::nullopt, "language"},
    {"settings-language-changed", "settings", std::nullopt, "language.changed"},
    // The preferences list, empty and with three.
    {"settings-preferences-empty", "settings", std::nullopt, "preferences"},
    {"settings-preferences", "settings", std::nullopt, "preferences", SnapshotSample::preferences},
    {"settings-fonts", "settings", std::nullopt, "fonts"},
    {"settings-fonts-custom", "settings", std::nullopt, "fonts.custom"},
    {"settings-fonts-menu", "settings", std::nullopt, "fonts.menu"},
    {"settings-world-map", "settings", std::nullopt, "worldMap.updates"},
    {"settings-history", "settings", std::nullopt, "connectionHistory.details"},
    // The updates section of a copy whose server is not filled in, and with a release on offer.
    {"settings-updates", "settings", std::nullopt, "updates"},
    {"settings-updates-offer", "settings", std::nullopt, "updates", updateOffer},
    // The update status chip in each state, moving (held at a telling point) and at rest.
    {"update-status", "update-status"},
    {"update-status-reduced-motion", "update-status", std::nullopt, "reduceMotion"},
    {"menubar", "menubar", std::nullopt, "", traffic},
    // The control centre with an order typed into its ask box, focused or being read.
    {"menubar-ask", "menubar", std::nullopt, "ask", traffic},
    {"menubar-thinking", "menubar", std::nullopt, "thinking", traffic | thinking},
    {"gallery", "gallery"},
    {"gallery-tiles", "gallery-tiles"},
    {"gallery-cards", "gallery-cards"},
    {"gallery-glass", "gallery-glass"},
    {"gallery-empty", "gallery-empty"},
    {"gallery-confirm", "gallery-confirm"},
    {"gallery-backdrops", "gallery-backdrops"},
    {"gallery-status", "gallery-status"},
    {"gallery-icons", "gallery-icons"},
    {"mascots", "mascots"},
    {"mascot-pictures", "mascot-pictures"},
    {"rule-import", "rule-import", std::nullopt, "", rulesFile},
    // The prompt card in each of its looks, with a popover open in the last three.
    {"prompt-signed", panel, std::nullopt, "", SnapshotSample::prompt},
    {"prompt-modified", panel, std::nullopt, "", SnapshotSample::prompt},
    {"prompt-unsigned", panel, std::nullopt, "", SnapshotSample::prompt},
    {"prompt-lean", panel, std::nullopt, "", SnapshotSample::prompt},
    {"prompt-waiting", panel, std::nullopt, "", SnapshotSample::prompt},
    {"prompt-options", panel, std::nullopt, "options", SnapshotSample::prompt},
    {"prompt-details", panel, std::nullopt, "details", SnapshotSample::prompt},
    {"prompt-why", panel, std::nullopt, "why", SnapshotSample::prompt},
    // The Activity page over sample traffic, in each of its layouts and sheets.
    {"activity-cards", "main", Page::connections, "cards", activity},
    {"activity-table", "main", Page::connections, "table", activity},
    {"activity-replay", "main", Page::connections, "replay", activity},
    {"activity-investigate", "main", Page::connections, "investigate", activity},
    // The Protection page in each security mode, paused, with the internet cut, with the
    // blocklist's editor showing its report, and with a filter that cannot always name programs.
    {"protection-home", "main", Page::firewall, "home", protection},
    {"protection-agent", "main", Page::firewall, "agent", protection},
    {"protection-coffeeShop", "main", Page::firewall, "coffeeShop", protection},
    {"protection-paranoid", "main", Page::firewall, "paranoid", protection},
    {"protection-underAttack", "main", Page::firewall, "underAttack", protection},
    {"protection-off", "main", Page::firewall, "off", protection},
    {"protection-killSwitch", "main", Page::firewall, "killSwitch", protection},
    {"protection-editor", "main", Page::firewall, "editor", protection},
    {"protection-unnamedPrograms", "main", Page::firewall, "unnamedPrograms", protection},
    {"protection-activity", "main", Page::firewall, "activity", activitySession},
    {"protection-activity-duration", "main", Page::firewall, "duration"},
    {"activity-history", "main", Page::connections, "history", activity},
    {"activity-history-none", "main", Page::connections, "history-none", activity},
    {"activity-history-one", "main", Page::connections, "history-one", activity},
    {"activity-history-twelve", "main", Page::connections, "history-twelve", activity},
    // The Suggestions page with nothing to review, with a card's details open, and its quick
    // review with a card dragged towards allow and once every card is answered.
    {"suggestions-empty", "main", Page::suggested},
    {"suggestions-details", "main", Page::suggested, "details", SnapshotSample::suggestions},
    {"suggestions-review", "main", Page::suggested, "review", SnapshotSample::suggestions},
    {"suggestions-review-summary", "main", Page::suggested, "reviewSummary", SnapshotSample::suggestions},
    // Home's Ask bar idle, reading an order, with a plan, with its message, and with a model to set up.
    {"home-ask-idle", "main", Page::home, "idle", orders},
    {"home-ask-thinking", "main", Page::home, "thinking", orders},
    {"home-ask-plan", "main", Page::home, "plan", orders},
    {"home-ask-message", "main", Page::home, "message", orders},
    {"home-ask-setup", "main", Page::home, "setup", orders},
    // Home's set-up guide of the local model server, with the server in each of its states.
    {"home-guide-install", "main", Page::home, "install", modelServer},
    {"home-guide-update", "main", Page::home, "update", modelServer},
    {"home-guide-start", "main", Page::home, "start", modelServer},
    {"home-guide-model", "main", Page::home, "model", modelServer},
    {"home-guide-downloading", "main", Page::home, "downloading", modelServer},
    {"home-guide-failed", "main", Page::home, "failed", modelServer},
    // The Rules page: the simple list in its sections, a row's details and its menu, the expert
    // table, the delete confirmation and the editor for each kind of destination (the plain
    // "main-rules" is empty).
    {"rules-list", "main", Page::rules, "", SnapshotSample::rules},
    {"rules-details", "main", Page::rules, "details", SnapshotSample::rules},
    {"rules-menu", "main", Page::rules, "menu", SnapshotSample::rules},
    {"rules-expert", "main", Page::rules, "expert", SnapshotSample::rules},
    {"rules-delete", "main", Page::rules, "delete", SnapshotSample::rules},
    {"rules-editor-any", "main", Page::rules, "editor-any", SnapshotSample::rules},
    {"rules-editor-host", "main", Page::rules, "editor-host", SnapshotSample::rules},
    {"rules-editor-domain", "main", Page::rules, "editor-domain", SnapshotSample::rules},
    {"rules-editor-ip", "main", Page::rules, "editor-ip", SnapshotSample::rules},
    {"rules-editor-cidr", "main", Page::rules, "editor-cidr", SnapshotSample::rules},
    {"rules-editor-advanced", "main", Page::rules, "editor-advanced", SnapshotSample::rules},
    // Who's online and USB network protection, as the world map's chips open them.
    {"lan-devices", "lan", std::nullopt, "devices", lan},
    {"lan-kinds", "lan", std::nullopt, "kinds", lan},
    {"lan-scanning", "lan", std::nullopt, "devices"},
    {"lan-usb-on", "lan", std::nullopt, "usb", lan},
    {"lan-usb-off", "lan", std::nullopt, "usb"},
    // Parental Controls with shields on, paused, and at its list of sources.
    {"parental-shields", "main", Page::parental, "", shields},
    {"parental-paused", "main", Page::parental, "paused", shields},
    {"parental-sources", "main", Page::parental, "sources", shields},
    {"parental-pages", "main", Page::parental, "pages", shields},
    // The World map without connections, without a location database, with the busiest
    // destination picked (its card in the side panel, or tapped on the globe), and with the
    // country counter open.
    {"worldmap-empty", "main", Page::globe},
    {"worldmap-no-database", "main", Page::globe, "noDatabase", globe},
    {"worldmap-selected", "main", Page::globe, "selected", globe},
    {"worldmap-card", "main", Page::globe, "card", globe},
    {"worldmap-countries", "main", Page::globe, "countries", globe},
    // The World map's privacy guards with their sheets open: the camera and microphone log, a
    // row's "Stop it" menu, Clipboard Armor with findings and without, and the Bluetooth nudge in
    // each of its states.
    {"worldmap-capture-log", "main", Page::globe, "capture", globe | guards},
    {"worldmap-capture-menu", "main", Page::globe, "captureMenu", globe | guards},
    {"worldmap-clipboard", "main", Page::globe, "clipboard", globe | guards},
    {"worldmap-clipboard-empty", "main", Page::globe, "clipboardEmpty", globe | guards},
    {"worldmap-clipboard-blind", "main", Page::globe, "clipboard", globe},
    {"worldmap-bluetooth-exposed", "main", Page::globe, "bluetooth.exposed", globe | guards},
    {"worldmap-bluetooth-everyone", "main", Page::globe, "bluetooth.everyone", globe | guards},
    {"worldmap-bluetooth-paired", "main", Page::globe, "bluetooth.paired", globe | guards},
    {"worldmap-bluetooth-off", "main", Page::globe, "bluetooth.off", globe | guards},
    {"worldmap-bluetooth-unknown", "main", Page::globe, "bluetooth.unknown", globe | guards},
    // Home with a Wi-Fi warning and an update on offer, and Home's banner for the other two warnings.
    {"home-alerts", "main", Page::home, "", updateOffer | wifiWarning},
    {"home-wifi-new", "main", Page::home, "wifi.newAccessPoint", wifi},
    {"home-wifi-duplicate", "main", Page::home, "wifi.duplicate", wifi},
    // The Trusted Wi-Fi chip with its sheet open, in each state of the check.
    {"wifi-ok", "wifi", std::nullopt, "ok", wifi},
    {"wifi-new", "wifi", std::nullopt, "newAccessPoint", wifi},
    {"wifi-downgrade", "wifi", std::nullopt, "downgrade", wifi},
    {"wifi-duplicate", "wifi", std::nullopt, "duplicate", wifi},
    {"wifi-off", "wifi", std::nullopt, "off", wifi},
    {"wifi-no-service", "wifi", std::nullopt, "noService", wifi},
    {"wifi-no-network", "wifi", std::nullopt, "noNetwork", wifi},
    // The Places section with two places on a café's Wi-Fi, and without NetworkManager; the home
    // place with a city search.
    {"settings-places", "settings", std::nullopt, "places", wifi},
    {"settings-places-no-service", "settings", std::nullopt, "places.noService", wifi},
    {"settings-home-place", "settings", std::nullopt, "homePlace.search"},
};

}  // namespace

std::span<const Snapshot> all() { return table; }

const Snapshot* named(const QString& id) {
    const auto found = std::ranges::find_if(table, [&](const Snapshot& snapshot) { return id == snapshot.id; });
    return found == std::end(table) ? nullptr : &*found;
}

}  // namespace sentora::Snapshots
