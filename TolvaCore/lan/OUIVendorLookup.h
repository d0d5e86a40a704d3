#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolva {

// The organisation that made a network adapter, from the first three octets (the OUI) of its
// hardware address. The table comes from the "oui-vendors" resource: an LZFSE stream of UTF-8
// lines "001B2C<TAB>Organisation".
class OUIVendorLookup {
public:
    // What a hardware address says about its maker.
    class Result {
    public:
        struct Known {
            std::string name;
            friend bool operator==(const Known&, const Known&) = default;
        };
        // Randomised and private addresses carry no maker.
        struct LocallyAdministered {
            friend bool operator==(const LocallyAdministered&, const LocallyAdministered&) = default;
        };
        struct Unknown {
            friend bool operator==(const Unknown&, const Unknown&) = default;
        };
        using Case = std::variant<Known, LocallyAdministered, Unknown>;
        enum class Kind { known, locallyAdministered, unknown };

        Result() : case_(Unknown{}) {}
        static Result known(std::string name) { return Result(Known{std::move(name)}); }
        static Result locallyAdministered() { return Result(LocallyAdministered{}); }
        static Result unknown() { return Result(Unknown{}); }

        Kind kind() const { return static_cast<Kind>(case_.index()); }
        // The organisation's name when known.
        const std::string* name() const;

        friend bool operator==(const Result&, const Result&) = default;

    private:
        explicit Result(Case value) : case_(std::move(value)) {}
        Case case_;
    };

    // The makers by OUI, kept for the life of the process: one sorted array of numbers and one
    // block of names, a tenth of what a hash map of strings holds for the same 45,000 lines.
    class Table {
    public:
        // Keyed by six upper-case hexadecimal digits; any other key is never found.
        std::optional<std::string_view> find(std::string_view key) const;
        // The name of `key`; throws std::out_of_range when it has none.
        std::string_view at(std::string_view key) const;
        std::size_t size() const { return entries_.size(); }
        bool empty() const { return entries_.empty(); }

    private:
        friend class OUIVendorLookup;
        struct Entry {
            std::uint32_t oui;
            std::uint32_t offset;
            std::uint32_t length;
        };
        std::optional<std::string_view> find(std::uint32_t oui) const;

        std::vector<Entry> entries_;  // by OUI
        std::string names_;
    };

    static constexpr std::string_view resourceName = "oui-vendors";
    static constexpr std::string_view resourceType = "lzfse";
    // Room reserved up front for the shipped table; a hint, not a limit.
    static constexpr std::size_t expectedEntries = 45'000;

    // The table of the module's resource.
    OUIVendorLookup();
    explicit OUIVendorLookup(Table table) : table_(std::move(table)) {}

    // One instance per process, loaded on first use.
    static const OUIVendorLookup& shared();

    // Never fails: too few digits or an OUI not in the table give `unknown`; a first octet with
    // the locally-administered bit (0x02) gives `locallyAdministered` without a look-up.
    Result lookup(std::string_view hardwareAddress) const;

    const Table& table() const { return table_; }

    // The first six hexadecimal digits of `address`, upper-cased, every other character skipped;
    // nothing when it has fewer.
    static std::optional<std::string> prefix(std::string_view address);
    // The table of the module's resource, or of the stream in `file`; empty when missing,
    // unreadable, not LZFSE or not UTF-8.
    static Table load();
    static Table load(const std::filesystem::path& file);
    // Lines "key<TAB>name"; lines without a tab or whose key is not six upper-case hexadecimal
    // digits are skipped, a later key wins.
    static Table parseTable(std::string_view text);

private:
    Table table_;
};

}  // namespace tolva
