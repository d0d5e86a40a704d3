#pragma once

#include <memory>
#include <string_view>

#include "intel/IntelService.h"
#include "places/ClipboardWatch.h"

namespace sentora {

class AppModel;
class ManualScheduler;

// The privacy guards for still pictures: a call with the camera and microphone on, earlier
// sessions of several apps, connections that followed a clipboard change, and the Bluetooth
// visibility the variant names.
namespace GuardsSample {

// Threat findings of which two landed right after a clipboard change (none for a variant that
// ends in "Empty").
std::unique_ptr<IntelService> intel(std::string_view variant);
// A clipboard watch on a desktop that tells of changes, one a few minutes ago.
std::unique_ptr<ClipboardWatch> clipboard(tolva::Date now);
// The capture sessions and the Bluetooth state of the variant ("bluetooth.exposed" visible on
// an open network, "bluetooth.everyone", "bluetooth.paired", "bluetooth.off", else unknown).
void fill(AppModel& model, ManualScheduler& clock, std::string_view variant);

}  // namespace GuardsSample
}  // namespace sentora
