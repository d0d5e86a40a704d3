#pragma once

#include "json/JSON.h"

namespace tolva {

// Which of the three inspections of a flow's first bytes the filter runs.
struct InspectionSettings {
    bool tlsHandshake = true;  // TLS ClientHello of outbound TCP 443
    bool plaintextDLP = true;  // plain-HTTP requests on TCP 80 and 8080
    bool dnsTunneling = true;  // outbound DNS queries on port 53

    friend bool operator==(const InspectionSettings&, const InspectionSettings&) = default;
};

// A missing or null key reads as on, so settings stored before a flag existed keep it on.
TOLVA_JSON_DECLARE_CODING(InspectionSettings);

}  // namespace tolva
