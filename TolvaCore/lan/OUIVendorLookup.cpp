#include "lan/OUIVendorLookup.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

#include "ResourceLocator.h"
#include "compression/LZFSE.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

// The resource is a few hundred kilobytes; anything decoding past this is not it.
constexpr std::size_t maxTableBytes = std::size_t{16} << 20;

// The six OUI digits without allocating; nothing when fewer.
std::optional<std::array<char, 6>> prefixDigits(std::string_view address) {
    std::array<char, 6> digits{};
    std::size_t count = 0;
    for (const char c : address) {
        const char upper = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
        if ((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'F')) {
            digits[count++] = upper;
            if (count == digits.size()) return digits;
        }
    }
    return std::nullopt;
}

}  // namespace

const std::string* OUIVendorLookup::Result::name() const {
    const auto* known = std::get_if<Known>(&case_);
    return known ? &known->name : nullptr;
}

OUIVendorLookup::OUIVendorLookup() : table_(load()) {}

const OUIVendorLookup& OUIVendorLookup::shared() {
    static const OUIVendorLookup instance;
    return instance;
}

OUIVendorLookup::Result OUIVendorLookup::lookup(std::string_view hardwareAddress) const {
    const auto digits = prefixDigits(hardwareAddress);
    if (!digits) return Result::unknown();
    unsigned firstOctet = 0;
    std::from_chars(digits->data(), digits->data() + 2, firstOctet, 16);
    if ((firstOctet & 0x02) != 0) return Result::locallyAdministered();
    const auto found = table_.find(std::string_view(digits->data(), digits->size()));
    return found == table_.end() ? Result::unknown() : Result::known(found->second);
}

std::optional<std::string> OUIVendorLookup::prefix(std::string_view address) {
    const auto digits = prefixDigits(address);
    if (!digits) return std::nullopt;
    return std::string(digits->data(), digits->size());
}

OUIVendorLookup::Table OUIVendorLookup::load() {
    const auto file = platform::ResourceLocator::forModule("TolvaCore").resource(resourceName, resourceType);
    return file ? load(*file) : Table{};
}

OUIVendorLookup::Table OUIVendorLookup::load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::vector<std::uint8_t> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {};
    const auto text = LZFSE::decode(stream, maxTableBytes);
    if (!text) return {};
    const std::string_view utf8(reinterpret_cast<const char*>(text->data()), text->size());
    if (!unicode::isValidUTF8(utf8)) return {};
    return parseTable(utf8);
}

OUIVendorLookup::Table OUIVendorLookup::parseTable(std::string_view text) {
    Table table;
    table.reserve(expectedEntries);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        table.insert_or_assign(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
    }
    return table;
}

}  // namespace tolva
