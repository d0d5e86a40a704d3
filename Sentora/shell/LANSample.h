#pragma once

#include "lan/LANScanWatch.h"

namespace sentora {

class AppModel;
class ManualScheduler;

// A home network for still pictures: a router, a printer, lights, a speaker, a phone with a
// private address, a small computer, and a streaming box that left a while ago.
namespace LANSample {

// The neighbour cache and default route it shows; the streaming box is gone after the first look.
LANScanWatch::System neighbourhood();
// Scans it until the streaming box is offline, names and watches a few devices, and lets the
// Paranoid level deny two apps launched from a USB stick.
void fill(AppModel& model, ManualScheduler& clock);

}  // namespace LANSample
}  // namespace sentora
