#pragma once

#include <QColor>
#include <string>
#include <utility>

#include "lan/DeviceKind.h"
#include "lan/LANDevice.h"

// How a device of the local network is named and drawn: its kind's words, symbol and tile.
namespace sentora::DeviceLook {

std::string displayName(tolva::DeviceKind kind);
// A symbol name of the application's symbol table.
const char* symbolName(tolva::DeviceKind kind);
// The tile's gradient, top-leading colour first.
std::pair<QColor, QColor> tileColors(tolva::DeviceKind kind);

// The maker as the list names it: a randomised address names none, an unknown one says so.
std::string vendorText(const tolva::OUIVendorLookup::Result& vendor);
// The kind and the maker: "Router · Example Networks".
std::string kindText(const tolva::LANDevice& device);
// The icon's hover help: "Router — click to change".
std::string pickerHelp(const tolva::LANDevice& device);

}  // namespace sentora::DeviceLook
