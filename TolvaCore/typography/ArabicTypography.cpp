/*
 * Stateless rules that recognise Arabic language codes, choose an Almarai face by weight and
 * enlarge small sizes.
 */
#include "typography/ArabicTypography.h"

namespace tolva::ArabicTypography {

bool isArabic(std::string_view languageCode) {
    // The separator belongs to the prefix, so "arz" does not match.
    return languageCode == "ar" || languageCode.starts_with("ar-") || languageCode.starts_with("ar_");
}

std::string_view face(int weight) {
    if (weight < 350) return "Almarai-Light";
    if (weight < 550) return "Almarai-Regular";
    if (weight < 750) return "Almarai-Bold";
    return "Almarai-ExtraBold";
}

// 12 becomes 13, while 13 stays 13.
double adjustedSize(double pointSize) { return pointSize < 13 ? pointSize + 1 : pointSize; }

}  // namespace tolva::ArabicTypography
