#pragma once

#include <optional>
#include <string>
#include <variant>

#include "wifi/WiFiSecurityLevel.h"

namespace tolva {

// Why a joined access point looks wrong.
struct WiFiWarning {
    class Kind {
    public:
        // One scan shows the name with different security levels; `otherSecurity` is the strongest.
        struct DuplicateBroadcast {
            WiFiSecurityLevel otherSecurity = WiFiSecurityLevel::unknown;
            friend bool operator==(const DuplicateBroadcast&, const DuplicateBroadcast&) = default;
        };
        // An access point not remembered for a known name.
        struct NewAccessPoint {
            friend bool operator==(const NewAccessPoint&, const NewAccessPoint&) = default;
        };
        // Weaker security than remembered.
        struct SecurityDowngrade {
            friend bool operator==(const SecurityDowngrade&, const SecurityDowngrade&) = default;
        };
        using Case = std::variant<DuplicateBroadcast, NewAccessPoint, SecurityDowngrade>;
        enum class Tag { duplicateBroadcast, newAccessPoint, securityDowngrade };

        static Kind duplicateBroadcast(WiFiSecurityLevel otherSecurity) {
            return Kind(DuplicateBroadcast{otherSecurity});
        }
        static Kind newAccessPoint() { return Kind(NewAccessPoint{}); }
        static Kind securityDowngrade() { return Kind(SecurityDowngrade{}); }

        Tag tag() const { return static_cast<Tag>(case_.index()); }
        const Case& value() const { return case_; }

        friend bool operator==(const Kind&, const Kind&) = default;

    private:
        explicit Kind(Case value) : case_(value) {}
        Case case_;
    };

    std::string ssid;
    std::string bssid;
    Kind kind;
    WiFiSecurityLevel currentSecurity = WiFiSecurityLevel::unknown;
    std::optional<WiFiSecurityLevel> previousSecurity;  // the level compared with, when there is one

    friend bool operator==(const WiFiWarning&, const WiFiWarning&) = default;
};

}  // namespace tolva
