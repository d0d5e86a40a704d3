#pragma once

#include <string_view>
#include <vector>

#include "typography/FontOption.h"

// The display fonts the application registers from its own resources, in the order the fonts
// settings list them.
namespace tolva::FontCatalog {

// All nine options; always holds "system", "almarai" and "vigila-stencil".
const std::vector<FontOption>& all();
// The product's stencil face ("vigila-stencil").
const FontOption& stencil();

// The options offered for a role in a script, in catalogue order. Numbers are set in Latin
// digits whatever the script, so the number role asks for fonts that set Latin.
std::vector<FontOption> options(TextRole role, ScriptGroup script);
// The first option with exactly this id; null when none has it.
const FontOption* option(std::string_view id);

// Whether `option` is offered for the role in the script, as `options` decides it.
bool serves(const FontOption& option, TextRole role, ScriptGroup script);

}  // namespace tolva::FontCatalog
