/*
 * Looks up texts in one process-wide string table and fills in their placeholders. localizedFormat
 * translates the key first and passes the result to formatted, which scans it once and asks
 * placeholderLength about each "%" that could start a conversion.
 */
#include "foundation/Localization.h"

#include <charconv>
#include <cstddef>
#include <span>

#include "ResourceLocator.h"
#include "StringTable.h"

namespace tolva {

namespace {

// Loaded once, on first use; a module without resources has an empty table.
const platform::StringTable& translations() {
    // Initialising a function-local static is thread-safe, and the languages are read only then,
    // so a later change of preference does not reach this table.
    static const platform::StringTable table = [] {
        const auto folder = platform::ResourceLocator::forModule("TolvaCore").directory();
        if (!folder) return platform::StringTable();
        return platform::StringTable::load(*folder / platform::StringTable::folderName,
                                           platform::StringTable::preferredLanguages());
    }();
    return table;
}

}  // namespace

std::string localized(std::string_view englishKey) { return translations().text(englishKey); }

std::string localizationLanguage() { return translations().language().value_or("en"); }

namespace {

// Length of the conversion that starts after a "%" at `position` ("@", "ld", "2$@", ...), or 0.
std::size_t placeholderLength(std::string_view format, std::size_t position, std::size_t& argumentIndex) {
    std::size_t i = position;
    std::size_t digitsEnd = i;
    while (digitsEnd < format.size() && format[digitsEnd] >= '0' && format[digitsEnd] <= '9') ++digitsEnd;
    // Digits count only when "$" follows; otherwise they stay in place, so "%5d" matches no
    // conversion and gives 0.
    if (digitsEnd > i && digitsEnd < format.size() && format[digitsEnd] == '$') {
        std::size_t position1 = 0;
        std::from_chars(format.data() + i, format.data() + digitsEnd, position1);
        argumentIndex = position1 - 1;  // "%0$@" or an overflow names no argument
        i = digitsEnd + 1;
    }
    for (const std::string_view conversion : {"@", "lld", "llu", "ld", "lu", "d", "u"}) {
        // The length covers the position digits and "$" but not the "%": "2$@" gives 3.
        if (format.substr(i).starts_with(conversion)) return i + conversion.size() - position;
    }
    return 0;
}

}  // namespace

std::string localizedFormat(std::string_view englishKey, std::initializer_list<FormatArgument> arguments) {
    // The translated text is a temporary that lives until formatted returns, and the result owns
    // its characters.
    return formatted(localized(englishKey), arguments);
}

std::string formatted(std::string_view format, std::initializer_list<FormatArgument> arguments) {
    const std::span<const FormatArgument> values(arguments.begin(), arguments.size());
    std::string result;
    std::size_t nextArgument = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            result.push_back(format[i]);
            continue;
        }
        if (format[i + 1] == '%') {
            result.push_back('%');
            ++i;
            continue;
        }
        std::size_t argument = nextArgument;
        const std::size_t length = placeholderLength(format, i + 1, argument);
        if (length == 0) {
            // An unknown conversion is ordinary text: only the "%" is copied here and the next
            // turns copy the rest, so "50% off" comes out unchanged.
            result.push_back('%');
            continue;
        }
        // Inserted text is not scanned again, so a "%" inside an argument stays as it is.
        if (argument < values.size()) result.append(values[argument].text());
        // Unnumbered placeholders continue after the last one used: in "%2$@ %@" the second takes
        // the third argument.
        nextArgument = argument + 1;
        i += length;
    }
    return result;
}

}  // namespace tolva
