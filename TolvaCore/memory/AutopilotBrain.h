#pragma once

#include <map>
#include <span>

#include "autopilot/AutopilotDecision.h"
#include "foundation/Date.h"
#include "memory/ConceptHabits.h"

namespace tolva {

struct AutopilotModel;
struct FlowFeatures;
struct HabitNeighbour;

// Decides a new flow the way the user decided similar flows before: strongly similar remembered
// decisions first, then a purpose the user keeps blocking, and only then the model.
namespace AutopilotBrain {

// Remembered decisions lose half their weight every 90 days here.
inline constexpr double halfLifeSeconds = 7'776'000;

// Never asks by itself: only the model's fallback answer can.
AutopilotDecision recall(const FlowFeatures& features, const AutopilotModel& model,
                         std::span<const HabitNeighbour> neighbours, const std::map<HostConcept, ConceptHabit>& habits,
                         Date now);

}  // namespace AutopilotBrain

}  // namespace tolva
