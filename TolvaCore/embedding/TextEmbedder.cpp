/*
 * Scales a vector in place by its Euclidean length.
 */
#include "embedding/TextEmbedder.h"

#include <cmath>

namespace tolva {

void normalize(std::span<float> vector) {
    float squares = 0;
    for (const float value : vector) squares += value * value;
    // Written negated so that NaN returns here too.
    if (!(squares > 0)) return;
    const float length = std::sqrt(squares);
    for (float& value : vector) value /= length;
}

}  // namespace tolva
