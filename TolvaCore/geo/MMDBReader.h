#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "net/IPAddress.h"

namespace tolva {

// Reads one IP-location database in the MaxMind DB format: a binary search tree over address
// bits, a data section of typed values and a metadata map at the end of the file. The file is
// held as one immutable buffer (a mapping when opened from a path) and decoded on demand, so a
// reader may serve any number of threads at once.
class MMDBReader {
public:
    class Value;
    enum class ReadError { noMetadata, badMetadata, corrupt };
    // Opening a file fails with the reader's error or with the file system's.
    using OpenError = std::variant<ReadError, std::error_code>;

    // A value in the data section that a look-up reached, not yet decoded. Only meaningful
    // with the reader that produced it.
    struct Entry {
        std::uint64_t offset = 0;
        int depth = 0;
    };

    // The database held in `bytes`.
    static std::expected<MMDBReader, ReadError> fromBytes(std::vector<std::uint8_t> bytes);
    // The database file at `path`, mapped rather than read.
    static std::expected<MMDBReader, OpenError> open(const std::filesystem::path& path);

    std::span<const std::uint8_t> data() const { return data_; }
    std::int64_t nodeCount() const { return nodeCount_; }
    std::int64_t recordSize() const { return recordSize_; }
    std::int64_t ipVersion() const { return ipVersion_; }
    const std::string& databaseType() const { return databaseType_; }
    std::optional<double> buildEpoch() const { return buildEpoch_; }
    std::int64_t searchTreeSize() const { return searchTreeSize_; }
    std::int64_t dataSectionStart() const { return dataSectionStart_; }
    std::int64_t ipv4Start() const { return ipv4Start_; }

    // The decoded record of `address`; nothing when the tree holds none for it (an IPv6 address
    // in an IPv4 tree included).
    std::expected<std::optional<Value>, ReadError> value(const IPAddress& address) const;

    struct Decoded;
    // The value at `offset`, pointers taken relative to `sectionBase`, nested `depth` deep.
    std::expected<Decoded, ReadError> decode(std::uint64_t offset, std::uint64_t sectionBase, int depth) const;

    // Look-ups that decode only what they are asked for: the record of an address, a key of a
    // map entry (nothing when the entry is not a map or lacks the key; a repeated key gives its
    // last value, as decoding does), and the full decoding of one entry.
    std::expected<std::optional<Entry>, ReadError> record(const IPAddress& address) const;
    // Starts fetching the first memory a look-up of `address` reads that is seldom in a cache, so
    // that the wait for it overlaps the caller's other work. Only a hint: it reads nothing.
    void prefetch(const IPAddress& address) const;
    std::expected<std::optional<Entry>, ReadError> field(Entry entry, std::string_view key) const;
    // Several keys of one map in one pass: `found[i]` is the entry of `keys[i]`, or nothing.
    std::expected<void, ReadError> fields(Entry entry, std::span<const std::string_view> keys,
                                          std::span<std::optional<Entry>> found) const;
    std::expected<std::optional<Entry>, ReadError> path(Entry entry,
                                                        std::initializer_list<std::string_view> keys) const;
    std::expected<Value, ReadError> decode(Entry entry) const;

private:
    MMDBReader() = default;
    static std::expected<MMDBReader, ReadError> make(std::shared_ptr<const void> owner,
                                                     std::span<const std::uint8_t> data);
    std::expected<void, ReadError> readMetadata();
    std::expected<std::uint64_t, ReadError> readRecord(std::uint64_t node, int bit) const;

    struct PrefixNodes;
    std::shared_ptr<PrefixNodes> ipv4Prefixes_;
    std::shared_ptr<const void> owner_;  // keeps `data_` alive
    std::span<const std::uint8_t> data_;
    std::int64_t nodeCount_ = 0;
    std::int64_t recordSize_ = 0;
    std::int64_t ipVersion_ = 0;
    std::string databaseType_;
    std::optional<double> buildEpoch_;
    std::int64_t searchTreeSize_ = 0;
    std::int64_t dataSectionStart_ = 0;
    std::int64_t ipv4Start_ = 0;
};

// One decoded data-section value.
class MMDBReader::Value {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Map = std::map<std::string, Value, std::less<>>;
    using Array = std::vector<Value>;
    enum class Kind { string, float64, float32, bytes, uint, int32, boolean, map, array };

    static Value string(std::string text) { return Value(Storage(std::in_place_index<0>, std::move(text))); }
    static Value float64(double number) { return Value(Storage(std::in_place_index<1>, number)); }
    static Value float32(float number) { return Value(Storage(std::in_place_index<2>, number)); }
    static Value bytes(Bytes bytes) { return Value(Storage(std::in_place_index<3>, std::move(bytes))); }
    static Value uint(std::uint64_t number) { return Value(Storage(std::in_place_index<4>, number)); }
    static Value int32(std::int32_t number) { return Value(Storage(std::in_place_index<5>, number)); }
    static Value boolean(bool flag) { return Value(Storage(std::in_place_index<6>, flag)); }
    static Value map(Map entries) { return Value(Storage(std::in_place_index<7>, std::move(entries))); }
    static Value array(Array elements) { return Value(Storage(std::in_place_index<8>, std::move(elements))); }

    Kind kind() const { return static_cast<Kind>(storage_.index()); }

    const std::string* asString() const { return std::get_if<0>(&storage_); }
    std::string* asString() { return std::get_if<0>(&storage_); }
    const Bytes* asBytes() const { return std::get_if<3>(&storage_); }
    const std::uint64_t* asUInt() const { return std::get_if<4>(&storage_); }
    const std::int32_t* asInt32() const { return std::get_if<5>(&storage_); }
    const bool* asBool() const { return std::get_if<6>(&storage_); }
    const Map* asMap() const { return std::get_if<7>(&storage_); }
    const Array* asArray() const { return std::get_if<8>(&storage_); }
    // The value under `key` when this is a map holding it; nothing otherwise.
    const Value* field(std::string_view key) const;
    // Every numeric case as a double (a uint as unsigned, an int as signed); nothing otherwise.
    std::optional<double> doubleValue() const;

    // The same case and equal payloads; floats compare numerically, so NaN equals nothing.
    friend bool operator==(const Value&, const Value&) = default;

private:
    using Storage = std::variant<std::string, double, float, Bytes, std::uint64_t, std::int32_t, bool, Map, Array>;
    explicit Value(Storage storage) : storage_(std::move(storage)) {}

    Storage storage_;
};

struct MMDBReader::Decoded {
    Value value;
    std::uint64_t next = 0;  // the offset just past the value
};

// A sentence for each reading error, for logs and error reports.
std::string_view describe(MMDBReader::ReadError error);

}  // namespace tolva
