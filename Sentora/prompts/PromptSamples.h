#pragma once

#include <QString>
#include <QStringList>

#include "foundation/Date.h"

namespace sentora {

class PromptQueue;

// Sample prompts for still pictures of the prompt panel: one identifier per look of the card.
namespace PromptSamples {

// "prompt-signed", "prompt-modified", … ; each draws the card in one state.
QStringList ids();
// Which popover the picture shows open: "", "options", "details" or "why".
QString openPopover(const QString& id);
// Puts the sample prompts of `id` into an empty queue that has no other services, with the
// autopilot's sample suggestion.
void fill(const QString& id, PromptQueue& queue, tolva::Date deadline);

}  // namespace PromptSamples

}  // namespace sentora
