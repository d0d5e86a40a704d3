/*
 * Expresses the state of the Wi-Fi trust check as exactly one of five cases, with the network's
 * name or the warning carried only by the case that needs it. Values come from the named
 * factories, or from of(), which picks the case from the raw settings and readings. Readers branch
 * on kind() and take the content from value().
 */
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "wifi/WiFiWarning.h"

namespace sentora {

// What the Wi-Fi trust check has to say, as its chip, sheet and the Places section show it.
class WifiTrustStatus {
public:
    struct Ok {
        std::string ssid;
        friend bool operator==(const Ok&, const Ok&) = default;
    };
    struct Warning {
        tolva::WiFiWarning warning;
        friend bool operator==(const Warning&, const Warning&) = default;
    };
    struct Disabled {
        friend bool operator==(const Disabled&, const Disabled&) = default;
    };
    // The system does not show this application its Wi-Fi networks.
    struct NeedsLocation {
        friend bool operator==(const NeedsLocation&, const NeedsLocation&) = default;
    };
    struct NoNetwork {
        friend bool operator==(const NoNetwork&, const NoNetwork&) = default;
    };
    using Case = std::variant<Ok, Warning, Disabled, NeedsLocation, NoNetwork>;
    // The order must match the alternatives of Case, because kind() casts the variant's index:
    // Disabled is the third alternative, index 2, and so is disabled here. Add or move a case in
    // both places.
    enum class Kind { ok, warning, disabled, needsLocation, noNetwork };

    static WifiTrustStatus ok(std::string ssid) { return WifiTrustStatus(Ok{std::move(ssid)}); }
    static WifiTrustStatus warning(tolva::WiFiWarning warning) { return WifiTrustStatus(Warning{std::move(warning)}); }
    static WifiTrustStatus disabled() { return WifiTrustStatus(Disabled{}); }
    static WifiTrustStatus needsLocation() { return WifiTrustStatus(NeedsLocation{}); }
    static WifiTrustStatus noNetwork() { return WifiTrustStatus(NoNetwork{}); }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }

    // In this order: switched off, no Wi-Fi shown, no network, a warning, else fine.
    static WifiTrustStatus of(bool checkEnabled, bool locationAuthorized, const std::optional<std::string>& ssid,
                              const std::optional<tolva::WiFiWarning>& warning);

    // Equal means the same case with the same content, so two Ok values for different networks
    // differ.
    friend bool operator==(const WifiTrustStatus&, const WifiTrustStatus&) = default;

private:
    explicit WifiTrustStatus(Case value) : case_(std::move(value)) {}
    Case case_;
};

inline WifiTrustStatus WifiTrustStatus::of(bool checkEnabled, bool locationAuthorized,
                                           const std::optional<std::string>& ssid,
                                           const std::optional<tolva::WiFiWarning>& warning) {
    // The first match wins: with the check off, the result is disabled even if a warning is passed
    // in.
    if (!checkEnabled) return disabled();
    if (!locationAuthorized) return needsLocation();
    if (!ssid) return noNetwork();
    // The qualified name is needed because the parameter called warning hides the factory of that
    // name.
    if (warning) return WifiTrustStatus::warning(*warning);
    return ok(*ssid);
}

}  // namespace sentora
