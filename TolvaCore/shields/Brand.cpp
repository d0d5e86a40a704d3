/*
 * Works out a brand's badge from its name, and hashes brands for unordered containers.
 */
#include "shields/Brand.h"

#include <vector>

#include "foundation/Hashing.h"
#include "foundation/Unicode.h"

namespace tolva {

std::string Brand::initials() const {
    const auto characters = unicode::characters(name);
    std::vector<std::string_view> wordStarts;
    bool inWord = false;
    for (const std::string_view character : characters) {
        const bool wordCharacter = unicode::startsWithLetter(character) || unicode::startsWithNumeric(character);
        // Only the step into a word counts as a start, so "La Poste" yields "L" and "P".
        if (wordCharacter && !inWord) wordStarts.push_back(character);
        inWord = wordCharacter;
    }
    if (wordStarts.size() >= 2) return unicode::uppercased(std::string(wordStarts[0]) + std::string(wordStarts[1]));

    std::string firstTwo;
    // The limit covers short names: "X" gives "X", and an empty name gives an empty badge.
    for (std::size_t i = 0; i < std::min<std::size_t>(2, characters.size()); ++i) firstTwo += characters[i];
    return unicode::uppercased(firstTwo);
}

}  // namespace tolva

std::size_t std::hash<tolva::Brand>::operator()(const tolva::Brand& brand) const noexcept {
    return tolva::hashValues(brand.name, brand.domain, brand.color);
}
