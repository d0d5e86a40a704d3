#pragma once

#include <cstdint>
#include <string>

#include "foundation/Date.h"
#include "foundation/URL.h"
#include "updates/AppVersion.h"

namespace tolva {

// A release of the application, trusted because the maker signed it (SignedRelease::verify).
struct AppRelease {
    AppVersion version;
    std::int64_t build = 0;
    URL url;             // the disk image, over https
    std::string sha256;  // of the disk image, 64 lower-case hexadecimal digits
    std::string notes;
    std::string minOS;  // carried as text, never compared with the running system
    Date published;

    friend bool operator==(const AppRelease&, const AppRelease&) = default;
};

}  // namespace tolva
