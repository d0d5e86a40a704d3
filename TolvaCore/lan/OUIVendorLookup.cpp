/*
 * Finds the maker of a network adapter from its hardware address. Constructing a lookup reads the
 * packed resource whole, decodes it, checks that it is UTF-8 and parses its lines into entries
 * sorted by OUI, each pointing into one shared string of names. A query then reduces the address
 * to six digits, sets locally administered addresses aside and searches the entries by halving.
 * When loading fails the table is empty, and queries still answer, only without a maker.
 */
#include "lan/OUIVendorLookup.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>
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
    // Digits are counted without regard to octets, so an address needs its leading zeros:
    // "00:1b:2c:3d:4e:5f" gives 001B2C. Returning at the sixth digit also keeps `count` inside the
    // array.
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

// The OUI that six upper-case hexadecimal digits spell; nothing for any other text.
std::optional<std::uint32_t> ouiOf(std::string_view digits) {
    if (digits.size() != 6) return std::nullopt;
    // Six digits of four bits fill 24 of the 32, so the shifts lose nothing: "001B2C" gives
    // 0x001B2C, or 6956.
    std::uint32_t oui = 0;
    for (const char c : digits) {
        if (c >= '0' && c <= '9') {
            oui = oui << 4 | static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            oui = oui << 4 | static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
    }
    return oui;
}

}  // namespace

// Relies on the sorting done by parseTable. The view points into `names_`, so it must not outlive
// the table.
std::optional<std::string_view> OUIVendorLookup::Table::find(std::uint32_t oui) const {
    const auto found = std::lower_bound(entries_.begin(), entries_.end(), oui,
                                        [](const Entry& entry, std::uint32_t key) { return entry.oui < key; });
    // The search stops at the first entry not below `oui`, which may be the next larger one or the
    // end.
    if (found == entries_.end() || found->oui != oui) return std::nullopt;
    return std::string_view(names_).substr(found->offset, found->length);
}

std::optional<std::string_view> OUIVendorLookup::Table::find(std::string_view key) const {
    const auto oui = ouiOf(key);
    return oui ? find(*oui) : std::nullopt;
}

std::string_view OUIVendorLookup::Table::at(std::string_view key) const {
    if (const auto name = find(key)) return *name;
    throw std::out_of_range("no maker for this OUI");
}

// The pointer is into this result and lasts only until it is destroyed or assigned to.
const std::string* OUIVendorLookup::Result::name() const {
    const auto* known = std::get_if<Known>(&case_);
    return known ? &known->name : nullptr;
}

OUIVendorLookup::OUIVendorLookup() : table_(load()) {}

const OUIVendorLookup& OUIVendorLookup::shared() {
    // The language runs this initialisation once, even when several threads arrive together; the
    // others wait for the table.
    static const OUIVendorLookup instance;
    return instance;
}

OUIVendorLookup::Result OUIVendorLookup::lookup(std::string_view hardwareAddress) const {
    const auto digits = prefixDigits(hardwareAddress);
    if (!digits) return Result::unknown();
    unsigned firstOctet = 0;
    // Both characters are known to be hexadecimal digits, so the parse cannot fail. A first octet
    // of DA has bit 0x02 set and ends here; 00 goes on to the table.
    std::from_chars(digits->data(), digits->data() + 2, firstOctet, 16);
    if ((firstOctet & 0x02) != 0) return Result::locallyAdministered();
    const auto name = table_.find(std::string_view(digits->data(), digits->size()));
    return name ? Result::known(std::string(*name)) : Result::unknown();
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
    // The names are copied into the table, which therefore does not depend on `text` once this
    // returns.
    return parseTable(utf8);
}

OUIVendorLookup::Table OUIVendorLookup::parseTable(std::string_view text) {
    Table table;
    table.entries_.reserve(expectedEntries);
    for (std::size_t start = 0; start < text.size();) {
        // Without a final newline `find` gives npos, and the minimum makes the last line end with
        // the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        const auto oui = ouiOf(line.substr(0, tab));
        if (!oui) continue;
        const std::string_view name = line.substr(tab + 1);
        // The offset is the length of the names so far, so the entry has to be made before its
        // name is appended.
        table.entries_.push_back(
            {*oui, static_cast<std::uint32_t>(table.names_.size()), static_cast<std::uint32_t>(name.size())});
        table.names_.append(name);
    }
    // By OUI, each one's lines in the order read; the last of them is the one kept.
    auto& entries = table.entries_;
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.oui < b.oui; });
    // Run backwards, `unique` keeps the last line of each OUI and packs the survivors at the back.
    // From 5=A, 5=B, 9=C it keeps 5=B and 9=C in the last two places, and `kept.base()` points at
    // 5=B; what lies before it is erased.
    const auto kept =
        std::unique(entries.rbegin(), entries.rend(), [](const auto& a, const auto& b) { return a.oui == b.oui; });
    entries.erase(entries.begin(), kept.base());
    entries.shrink_to_fit();
    table.names_.shrink_to_fit();
    return table;
}

}  // namespace tolva
