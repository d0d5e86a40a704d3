#include "lan/DeviceLook.h"

#include "foundation/Localization.h"

namespace sentora::DeviceLook {
namespace {

using tolva::DeviceKind;

struct KindLook {
    const char* name;
    const char* symbol;
    QColor first;
    QColor second;
};

QColor rgb(double red, double green, double blue) { return QColor::fromRgbF(red, green, blue); }

// Kinds that share colours are told apart by their symbols alone.
KindLook lookOf(DeviceKind kind) {
    const QColor computer[] = {rgb(0.36, 0.56, 1.0), rgb(0.22, 0.33, 0.86)};
    const QColor handheld[] = {rgb(0.62, 0.45, 1.0), rgb(0.42, 0.26, 0.86)};
    const QColor screen[] = {rgb(1.0, 0.52, 0.4), rgb(0.88, 0.3, 0.36)};
    const QColor sensor[] = {rgb(0.98, 0.84, 0.3), rgb(0.88, 0.64, 0.1)};
    switch (kind) {
        case DeviceKind::desktop: return {"Desktop computer", "desktopcomputer", computer[0], computer[1]};
        case DeviceKind::laptop: return {"Laptop", "laptopcomputer", computer[0], computer[1]};
        case DeviceKind::phone: return {"Phone", "iphone", handheld[0], handheld[1]};
        case DeviceKind::tablet: return {"Tablet", "ipad", handheld[0], handheld[1]};
        case DeviceKind::tv: return {"TV or streaming box", "tv", screen[0], screen[1]};
        case DeviceKind::speaker: return {"Speaker", "hifispeaker", rgb(1.0, 0.72, 0.3), rgb(0.93, 0.5, 0.16)};
        case DeviceKind::printer: return {"Printer", "printer", rgb(0.6, 0.7, 0.8), rgb(0.4, 0.5, 0.62)};
        case DeviceKind::router: return {"Router", "wifi.router", rgb(0.25, 0.82, 0.72), rgb(0.1, 0.6, 0.6)};
        case DeviceKind::camera: return {"Camera", "video", sensor[0], sensor[1]};
        case DeviceKind::smartHome: return {"Smart home device", "lightbulb", sensor[0], sensor[1]};
        case DeviceKind::console: return {"Game console", "gamecontroller", screen[0], screen[1]};
        case DeviceKind::board:
            return {"Mini computer (Raspberry Pi\u2026)", "cpu", rgb(0.95, 0.35, 0.55), rgb(0.75, 0.16, 0.4)};
        case DeviceKind::unknown: break;
    }
    return {"Unknown", "questionmark", rgb(0.62, 0.62, 0.62), rgb(0.45, 0.45, 0.45)};
}

}  // namespace

std::string displayName(DeviceKind kind) { return tolva::localized(lookOf(kind).name); }

const char* symbolName(DeviceKind kind) { return lookOf(kind).symbol; }

std::pair<QColor, QColor> tileColors(DeviceKind kind) {
    const auto look = lookOf(kind);
    return {look.first, look.second};
}

std::string vendorText(const tolva::OUIVendorLookup::Result& vendor) {
    switch (vendor.kind()) {
        case tolva::OUIVendorLookup::Result::Kind::known: return *vendor.name();
        case tolva::OUIVendorLookup::Result::Kind::locallyAdministered:
            return tolva::localized("Private address (randomized)");
        case tolva::OUIVendorLookup::Result::Kind::unknown: break;
    }
    return tolva::localized("Unknown vendor");
}

std::string kindText(const tolva::LANDevice& device) {
    return displayName(device.kind()) + " \u00B7 " + vendorText(device.vendor);
}

std::string pickerHelp(const tolva::LANDevice& device) {
    return tolva::localizedFormat("%@ \u2014 click to change", {displayName(device.kind())});
}

}  // namespace sentora::DeviceLook
