#pragma once

#include <QString>
#include <optional>
#include <string>

#include "foundation/UUID.h"
#include "kit/QtText.h"

// Texts and rule ids as the Rules page's views pass them: QML holds ids as their text.
namespace sentora::PageText {

using sentora::text;
inline std::optional<tolva::UUID> ruleID(const QString& id) { return tolva::UUID::parse(id.toStdString()); }
inline QString idText(const tolva::UUID& id) { return text(id.uuidString()); }

}  // namespace sentora::PageText
