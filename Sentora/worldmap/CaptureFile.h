#pragma once

#include <QString>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

namespace tolva {
struct CaptureExport;
}

namespace sentora {

// The file the side panel saves of one app's connections: the capture's JSON, indented, its
// keys sorted, so that it reads and compares well.
namespace CaptureFile {

std::vector<std::uint8_t> bytes(const tolva::CaptureExport& capture);
// Writes the file whole or not at all; the error says why it could not.
std::expected<void, std::string> save(const tolva::CaptureExport& capture, const QString& path);
// "Firefox-capture.json"; "capture-capture.json" without an app.
QString suggestedName(const QString& appName);

}  // namespace CaptureFile

}  // namespace sentora
