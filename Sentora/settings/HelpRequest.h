#pragma once

#include <string>

namespace sentora {

// A "Show Me Where" request of the help system: the page and the control to point at.
struct HelpRequest {
    std::string id;
    std::string page;
    std::string anchor;

    friend bool operator==(const HelpRequest&, const HelpRequest&) = default;
};

}  // namespace sentora
