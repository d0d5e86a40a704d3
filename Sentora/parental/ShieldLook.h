#pragma once

#include <string>

#include "kit/GlowColor.h"
#include "shields/Shield.h"

// How the application shows a content shield beside its name: what it blocks, its symbol and the
// colours of its icon.
namespace sentora::ShieldLook {

// One sentence in the user's language: "Adult and explicit sites."
std::string blurb(tolva::Shield shield);
// A symbol name of the application's symbol table.
const char* symbol(tolva::Shield shield);
const GlowColor& glowColor(tolva::Shield shield);

}  // namespace sentora::ShieldLook
