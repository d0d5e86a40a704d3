#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Hashing.h"
#include "hosts/Category.h"
#include "json/JSON.h"
#include "net/AddressRangeTable.h"
#include "net/NetworkTypes.h"

namespace tolva {

// Tells what kind of traffic a destination carries: from a table of domain suffixes, then a table
// of address ranges (both from the module's "categories.json"), then the words of the host name,
// then the ports of real-time calls. Read-only once built, so any thread may ask at once.
class Categorizer {
public:
    // One row of the range table.
    struct RangeEntry {
        std::string cidr;
        std::optional<NetProto> proto;  // absent: any protocol
        // Exactly two numbers: the inclusive port range; absent or any other count: any port.
        std::optional<std::vector<std::uint16_t>> ports;
        Category category = Category::unknown;
    };
    // The resource file.
    struct File {
        std::vector<std::pair<std::string, Category>> suffixes;  // in file order
        std::optional<std::vector<RangeEntry>> ranges;
    };

    // No tables: only the heuristics answer.
    Categorizer() = default;
    // Suffixes are lower-cased without trailing dots (the first of two equal ones wins); ranges
    // whose text is not a range are dropped.
    explicit Categorizer(const File& file);

    // The tables of a categories file; empty when it is missing, unreadable or malformed.
    static Categorizer load(const std::filesystem::path& file);
    // The categorizer of the process, loaded from the module's resources on first use.
    static const Categorizer& shared();

    Category category(std::optional<std::string_view> host, std::optional<std::string_view> ip, NetProto proto,
                      std::optional<std::uint16_t> port) const;

private:
    std::optional<Category> suffixCategory(std::string_view normalizedHost) const;
    std::optional<Category> rangeCategory(const IPAddress& address, NetProto proto,
                                          std::optional<std::uint16_t> port) const;

    // Searched with views of the host name.
    std::unordered_map<std::string, Category, TransparentStringHash, std::equal_to<>> suffixes_;
    std::vector<RangeEntry> ranges_;  // the rows whose range parses, in file order
    AddressRangeTable rangeTable_;    // their ranges, at the same positions
};

TOLVA_JSON_DECLARE_CODING(Categorizer::RangeEntry);

TOLVA_JSON_DECLARE_CODING(Categorizer::File);

}  // namespace tolva
