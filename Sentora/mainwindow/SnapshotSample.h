#pragma once

#include "wording/DailyStats.h"

namespace sentora {

// The day Home shows in snapshot mode in place of live counts: a quiet night, then a working day.
tolva::DailyStats snapshotSampleToday();

}  // namespace sentora
