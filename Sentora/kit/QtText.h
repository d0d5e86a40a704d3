#pragma once

#include <QString>
#include <string>

namespace sentora {

// A model's UTF-8 string as the text a view shows.
inline QString text(const std::string& value) { return QString::fromStdString(value); }

}  // namespace sentora
