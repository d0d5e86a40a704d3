/*
 * Supplies no model: the result is null, so callers must test it.
 */
#include "ContextualEmbedding.h"

namespace tolva::platform {

std::unique_ptr<ContextualEmbedding> latinContextualEmbedding() { return nullptr; }

}  // namespace tolva::platform
