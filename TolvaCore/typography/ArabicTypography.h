#pragma once

#include <string_view>

// Three small rules for setting Arabic text.
namespace tolva::ArabicTypography {

// "ar", or a code that begins with "ar-" or "ar_" (case counts).
bool isArabic(std::string_view languageCode);

// The face of the Arabic family that serves a weight on the 100–900 scale: Light below 350,
// Regular to 549, Bold to 749, ExtraBold from 750.
std::string_view face(int weight);

// Arabic letters read small: sizes below 13 points get one point more.
double adjustedSize(double pointSize);

}  // namespace tolva::ArabicTypography
