#pragma once

#include <string>
#include <vector>

#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "json/JSON.h"

namespace tolva {

// A standing order the user gave the assistant in plain language, with the rules it created, so
// that it can be reviewed and withdrawn with its rules.
struct Preference {
    UUID id;
    std::string text;     // the order as typed
    std::string summary;  // one line on what it did
    std::vector<UUID> ruleIDs;
    Date createdAt;

    friend bool operator==(const Preference&, const Preference&) = default;
};

TOLVA_JSON_DECLARE_CODING(Preference);

}  // namespace tolva
