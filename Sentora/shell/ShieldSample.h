#pragma once

#include <memory>
#include <string_view>

#include "parental/ShieldService.h"

namespace sentora {

class AppModel;
class ManualScheduler;

// Shields for still pictures: five on, with lists of every state (fresh, downloading, one whose
// update failed), and the block counts of a few weeks.
namespace ShieldSample {

std::unique_ptr<ShieldService> service(RuleStore* rules);
// Turns the sample's shields on and gives them their block counts; "paused" turns protection off.
void fill(AppModel& model, std::string_view variant);

}  // namespace ShieldSample
}  // namespace sentora
