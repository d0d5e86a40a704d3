#pragma once

// Premultiplied pixels in SSE2 registers: two pixels to a register, a channel to a 16-bit lane.
#if defined(__SSE2__)
#include <emmintrin.h>

namespace sentora::pixelLanes {

// Each lane times `a` / 255, rounded to the nearest as SoftRaster::byteMul rounds.
inline __m128i times(__m128i value, __m128i a) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(value, a), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each pixel's alpha in all four of its lanes.
inline __m128i alphas(__m128i v) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

}  // namespace sentora::pixelLanes
#endif
