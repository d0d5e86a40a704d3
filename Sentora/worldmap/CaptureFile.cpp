/*
 * Turns a capture into JSON text and saves it under a path. Encoding comes first, so a capture
 * that can't be encoded is reported before any file is opened.
 */
#include "worldmap/CaptureFile.h"

#include <QSaveFile>

#include "json/JSON.h"
#include "json/JSONDocument.h"
#include "traffic/CaptureExport.h"

namespace sentora::CaptureFile {

std::vector<std::uint8_t> bytes(const tolva::CaptureExport& capture) {
    const auto document = tolva::JSON::encodeValue(capture);
    // Empty means failure: a successful result holds at least the final newline, which lets save
    // tell the two apart.
    if (document.is_null()) return {};
    // A plain json object keeps its keys sorted, where the coding's document keeps their order.
    const auto sorted = nlohmann::json::parse(document.dump());
    // Indented by two spaces, with non-ASCII letters written as UTF-8 rather than as escapes.
    const std::string text = sorted.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return {text.begin(), text.end()};
}

std::expected<void, std::string> save(const tolva::CaptureExport& capture, const QString& path) {
    const auto data = bytes(capture);
    if (data.empty()) return std::unexpected(std::string("the capture could not be encoded"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return std::unexpected(file.errorString().toStdString());
    if (file.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size())) !=
        static_cast<qint64>(data.size())) {
        file.cancelWriting();
        return std::unexpected(file.errorString().toStdString());
    }
    // Until here the data sits in a temporary file; commit renames it to the path, so an earlier
    // file there stays as it was if saving fails.
    if (!file.commit()) return std::unexpected(file.errorString().toStdString());
    return {};
}

QString suggestedName(const QString& appName) {
    return (appName.isEmpty() ? QStringLiteral("capture") : appName) + QStringLiteral("-capture.json");
}

}  // namespace sentora::CaptureFile
