#pragma once

#include <QIcon>
#include <string>

namespace sentora {

// Where the pictures of applications come from.
class AppIconSource {
public:
    virtual ~AppIconSource() = default;
    // The icon of the program at `executablePath`; a generic program icon when it has none of its
    // own, never a null icon.
    virtual QIcon icon(const std::string& executablePath) = 0;
};

}  // namespace sentora
