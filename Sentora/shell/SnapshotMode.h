#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace sentora::SnapshotMode {

// One still drawing: a window of the application with sample data and no live service, saved
// as a PNG file.
struct Request {
    QString id;
    QString out;
    std::optional<QSize> size;  // the window's own size when absent
};

// The identifiers that can be drawn.
QStringList ids();
// Parses "<width>x<height>".
std::optional<QSize> parseSize(const QString& text);
// Draws and saves the picture; the result is the program's exit code. Needs a running
// QGuiApplication and returns once the picture is written or has failed.
int render(const Request& request);

}  // namespace sentora::SnapshotMode
