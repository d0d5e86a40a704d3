#pragma once

#include <QString>

#include "foundation/Date.h"

namespace sentora {

class PromptQueue;
class Scheduler;

// Sample prompts for still pictures of the prompt panel: one identifier per look of the card.
namespace PromptSamples {

// Puts the sample prompts of `id` ("prompt-signed", "prompt-modified", …: each draws the card in
// one state) into an empty queue that has no other services, with the autopilot's sample
// suggestion.
void fill(const QString& id, PromptQueue& queue, Scheduler& scheduler, tolva::Date deadline);

}  // namespace PromptSamples

}  // namespace sentora
