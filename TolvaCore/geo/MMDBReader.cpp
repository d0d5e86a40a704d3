#include "geo/MMDBReader.h"

#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "MappedFile.h"
#include "foundation/ByteReader.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

using ReadError = MMDBReader::ReadError;
using Value = MMDBReader::Value;

constexpr std::uint8_t metadataMarker[] = {0xAB, 0xCD, 0xEF, 'M', 'a', 'x', 'M', 'i', 'n', 'd', '.', 'c', 'o', 'm'};
constexpr std::int64_t separatorSize = 16;
// Pointer chains and nesting deeper than this are refused, which also ends pointer loops.
constexpr int maxDepth = 63;
// Pointers let a few bytes describe a tree far larger than the file; one decoding that grows
// past these bounds is corrupt rather than allowed to exhaust memory. A real city record holds
// about a hundred values.
constexpr std::size_t maxValuesPerDecoding = 100'000;
constexpr std::size_t maxBytesPerDecoding = 64u << 20;

enum Type : int {
    pointer = 1,
    utf8String = 2,
    float64 = 3,
    bytes = 4,
    uint16 = 5,
    uint32 = 6,
    map = 7,
    int32 = 8,
    uint64 = 9,
    uint128 = 10,
    array = 11,
    boolean = 14,
    float32 = 15,
};

std::uint64_t load24(const std::uint8_t* p) { return bigEndian<3>(p); }
std::uint64_t load32(const std::uint8_t* p) { return bigEndian<4>(p); }

// The header of one value: its type and either its size and where its payload starts, or, for
// a pointer, its target (relative to the section base) and the offset just past it.
struct Control {
    int type = 0;
    std::uint64_t size = 0;
    std::uint64_t payload = 0;
};

// Reads and decodes values in one buffer. Every read is checked against the end.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> data) : data_(data) {}

    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= data_.size() && count <= data_.size() - offset;
    }
    const std::uint8_t* at(std::uint64_t offset) const { return data_.data() + offset; }

    // Big-endian number of `count` bytes (at most 8) at `offset`; the caller checked the range.
    std::uint64_t bigEndian(std::uint64_t offset, std::uint64_t count) const {
        return tolva::bigEndian(data_.subspan(offset, count));
    }

    // Reads the control at `offset` into `c`; false when it runs past the end. Kept inline: map
    // scans read one per key and value.
    [[gnu::always_inline]] bool read(std::uint64_t offset, Control& c) const {
        if (offset >= data_.size()) return false;
        const std::uint64_t left = data_.size() - offset - 1;  // bytes after the control byte
        const std::uint8_t byte = data_[offset++];
        c.type = byte >> 5;
        if (c.type == pointer) {
            const int sizeBits = (byte >> 3) & 0x3;
            const std::uint64_t length = static_cast<std::uint64_t>(sizeBits) + 1;
            if (left < length) return false;
            // The pointer's bytes in one load where four follow the control byte.
            const std::uint64_t n = left >= 4 ? load32(at(offset)) >> (8 * (4 - length)) : bigEndian(offset, length);
            static constexpr std::uint64_t bias[] = {0, 2048, 526'336, 0};
            c.size = sizeBits == 3 ? n : ((std::uint64_t{byte & 0x7u} << (8 * length)) | n) + bias[sizeBits];
            c.payload = offset + length;
            return true;
        }
        std::uint64_t used = 0;
        if (c.type == 0) {
            if (left < 1) return false;
            c.type = data_[offset] + 7;
            used = 1;
        }
        c.size = byte & 0x1F;
        if (c.size >= 29) {
            const std::uint64_t length = c.size - 28;
            if (left - used < length) return false;
            static constexpr std::uint64_t base[] = {29, 285, 65'821};
            c.size = base[length - 1] + bigEndian(offset + used, length);
            used += length;
        }
        c.payload = offset + used;
        return true;
    }

    std::expected<Control, ReadError> control(std::uint64_t offset) const {
        Control c;
        if (!read(offset, c)) return std::unexpected(ReadError::corrupt);
        return c;
    }

    // The offset just past the value whose control `first` was read `depth` deep, without
    // following pointers or building anything. Nested maps and arrays are walked in a loop that
    // keeps how many values each open level still holds.
    std::expected<std::uint64_t, ReadError> skipPayload(const Control& first, int depth) const {
        std::uint64_t pending[maxDepth + 1];
        int levels = 0;
        Control c = first;
        while (true) {
            if (depth + levels > maxDepth) return std::unexpected(ReadError::corrupt);
            std::uint64_t next = c.payload;
            if (c.type == map || c.type == array) {
                const std::uint64_t count = c.type == map ? 2 * c.size : c.size;
                if (count > 0) pending[levels++] = count;
            } else if (c.type != pointer) {
                const auto end = scalarEnd(c);
                if (!end) return std::unexpected(ReadError::corrupt);
                next = *end;
            }
            while (levels > 0 && pending[levels - 1] == 0) --levels;
            if (levels == 0) return next;
            --pending[levels - 1];
            if (!read(next, c)) return std::unexpected(ReadError::corrupt);
        }
    }

    // Reads into `c` the control of the first non-pointer value reached from `offset`, counting
    // each pointer followed in `depth`; false when that runs past the end or too deep.
    [[gnu::always_inline]] bool resolve(std::uint64_t offset, std::uint64_t sectionBase, int& depth, Control& c) const {
        while (true) {
            if (depth > maxDepth || !read(offset, c)) return false;
            if (c.type != pointer) return true;
            offset = sectionBase + c.size;
            ++depth;
        }
    }

    // Reads into `c` the text at `offset` when it is one with a one-byte control, as nearly every
    // shared map key is; false otherwise (the general reading then decides).
    [[gnu::always_inline]] bool shortText(std::uint64_t offset, Control& c) const {
        if (offset >= data_.size() || (data_[offset] >> 5) != utf8String || (data_[offset] & 0x1F) >= 29) return false;
        c = {.type = utf8String, .size = data_[offset] & 0x1Fu, .payload = offset + 1};
        return true;
    }

    // Where a single value ends, or nothing when its size is invalid or runs past the end.
    std::optional<std::uint64_t> scalarEnd(const Control& c) const {
        if (!scalarSizeIsValid(c)) return std::nullopt;
        const std::uint64_t length = c.type == boolean ? 0 : c.size;
        if (!has(c.payload, length)) return std::nullopt;
        return c.payload + length;
    }

    // As skipPayload, with the values a map scan mostly passes (pointers and single values)
    // handled inline.
    [[gnu::always_inline]] std::expected<std::uint64_t, ReadError> skipValue(const Control& c, int depth) const {
        if (depth <= maxDepth && c.type != map && c.type != array) {
            if (c.type == pointer) return c.payload;
            if (const auto end = scalarEnd(c)) return *end;
            return std::unexpected(ReadError::corrupt);
        }
        return skipPayload(c, depth);
    }

    static bool scalarSizeIsValid(const Control& c) {
        switch (c.type) {
            case utf8String:
            case bytes:
            case uint16:
            case uint32:
            case int32:
            case uint64:
            case uint128:
            case boolean: return true;
            case float64: return c.size == 8;
            case float32: return c.size == 4;
            default: return false;  // the data-cache container, the end marker and unknown types
        }
    }

private:
    std::span<const std::uint8_t> data_;
};

// The text whose control is `c`, invalid sequences replaced; the caller checked its range.
Value textValue(const Cursor& cursor, const Control& c) {
    return Value::string(unicode::repairingUTF8(
        {reinterpret_cast<const char*>(cursor.at(c.payload)), static_cast<std::size_t>(c.size)}));
}

// One full decoding, with its budget of values and bytes.
class Decoder {
public:
    Decoder(std::span<const std::uint8_t> data, std::uint64_t sectionBase) : cursor_(data), base_(sectionBase) {}

    std::expected<MMDBReader::Decoded, ReadError> decode(std::uint64_t offset, int depth) {
        if (depth > maxDepth || ++values_ > maxValuesPerDecoding) return std::unexpected(ReadError::corrupt);
        const auto c = cursor_.control(offset);
        if (!c) return std::unexpected(c.error());
        if (c->type == pointer) {
            auto target = decode(base_ + c->size, depth + 1);
            if (!target) return target;
            target->next = c->payload;
            return target;
        }
        if (c->type == map) return decodeMap(*c, depth);
        if (c->type == array) return decodeArray(*c, depth);
        if (!Cursor::scalarSizeIsValid(*c)) return std::unexpected(ReadError::corrupt);
        const std::uint64_t length = c->type == boolean ? 0 : c->size;
        if (!cursor_.has(c->payload, length)) return std::unexpected(ReadError::corrupt);
        if ((bytes_ += length) > maxBytesPerDecoding) return std::unexpected(ReadError::corrupt);
        return MMDBReader::Decoded{scalar(*c), c->payload + length};
    }

private:
    Value scalar(const Control& c) const {
        const std::uint64_t p = c.payload;
        switch (c.type) {
            case utf8String: return textValue(cursor_, c);
            case float64: return Value::float64(std::bit_cast<double>(cursor_.bigEndian(p, 8)));
            case float32:
                return Value::float32(std::bit_cast<float>(static_cast<std::uint32_t>(cursor_.bigEndian(p, 4))));
            case bytes: return Value::bytes(Value::Bytes(cursor_.at(p), cursor_.at(p + c.size)));
            case int32: {
                // Only the low four bytes count; earlier ones shift out.
                const std::uint64_t kept = std::min<std::uint64_t>(c.size, 4);
                return Value::int32(
                    static_cast<std::int32_t>(static_cast<std::uint32_t>(cursor_.bigEndian(p + c.size - kept, kept))));
            }
            case boolean: return Value::boolean(c.size != 0);
            default: {  // the unsigned types: only the low eight bytes count
                const std::uint64_t kept = std::min<std::uint64_t>(c.size, 8);
                return Value::uint(cursor_.bigEndian(p + c.size - kept, kept));
            }
        }
    }

    std::expected<MMDBReader::Decoded, ReadError> decodeMap(const Control& c, int depth) {
        Value::Map entries;
        std::uint64_t next = c.payload;
        for (std::uint64_t i = 0; i < c.size; ++i) {
            auto key = decode(next, depth + 1);
            if (!key) return key;
            const std::string* text = key->value.asString();
            if (!text) return std::unexpected(ReadError::corrupt);
            auto value = decode(key->next, depth + 1);
            if (!value) return value;
            next = value->next;
            entries.insert_or_assign(*text, std::move(value->value));
        }
        return MMDBReader::Decoded{Value::map(std::move(entries)), next};
    }

    std::expected<MMDBReader::Decoded, ReadError> decodeArray(const Control& c, int depth) {
        Value::Array elements;
        std::uint64_t next = c.payload;
        for (std::uint64_t i = 0; i < c.size; ++i) {
            auto element = decode(next, depth + 1);
            if (!element) return element;
            next = element->next;
            elements.push_back(std::move(element->value));
        }
        return MMDBReader::Decoded{Value::array(std::move(elements)), next};
    }

    Cursor cursor_;
    std::uint64_t base_;
    std::size_t values_ = 0;
    std::size_t bytes_ = 0;
};

// A metadata number as a whole number; nothing when it is missing, not numeric, not finite or
// beyond the signed 64-bit range.
std::optional<std::int64_t> wholeNumber(const Value* value) {
    const auto number = value ? value->doubleValue() : std::nullopt;
    if (!number || !std::isfinite(*number)) return std::nullopt;
    const double whole = std::trunc(*number);
    if (whole < -0x1p63 || whole >= 0x1p63) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

// The start of the last metadata marker in `data`, or nothing.
std::optional<std::size_t> lastMarker(std::span<const std::uint8_t> data) {
    std::size_t end = data.size();
    while (end > 0) {
        const void* hit = ::memrchr(data.data(), metadataMarker[0], end);
        if (!hit) return std::nullopt;
        const auto start = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data.data());
        if (data.size() - start >= sizeof metadataMarker &&
            std::memcmp(data.data() + start, metadataMarker, sizeof metadataMarker) == 0)
            return start;
        end = start;
    }
    return std::nullopt;
}

// One record of a node whose bytes start at `p`: bit 0 the left record, bit 1 the right.
template <int RecordSize>
std::uint64_t nodeRecord(const std::uint8_t* p, int bit) {
    if constexpr (RecordSize == 24) {
        return load24(p + 3 * bit);
    } else if constexpr (RecordSize == 28) {
        // The middle byte holds the high nibble of the left record and of the right one.
        if (bit) return load32(p + 3) & 0x0FFF'FFFF;
        return (load24(p)) | (std::uint64_t{p[3] & 0xF0u} << 20);
    } else {
        return load32(p + 4 * bit);
    }
}

// Walks `bits` address bits from `node` while the node lies inside the tree.
template <int RecordSize>
std::uint64_t walk(const std::uint8_t* tree, std::uint64_t nodeCount, std::uint64_t node,
                   std::span<const std::uint8_t> address, int from, int bits) {
    constexpr int nodeBytes = RecordSize / 4;
    for (int i = from; i < bits && node < nodeCount; ++i) {
        const int bit = (address[i >> 3] >> (7 - (i & 7))) & 1;
        node = nodeRecord<RecordSize>(tree + node * nodeBytes, bit);
    }
    return node;
}

}  // namespace

// The node (or record) reached after the first `bits` bits of each IPv4 address, plus one (zero:
// not known yet), filled in by the look-ups themselves. Racing look-ups store the same number,
// so relaxed order suffices. Twenty bits (4 MiB) spare the look-up four more levels of the tree
// than sixteen did; more makes the table itself miss the cache. The zeroed memory comes from the
// system untouched, so opening pays nothing for it and only the pages used take memory.
struct MMDBReader::PrefixNodes {
    static constexpr int bits = 20;
    PrefixNodes() : nodes(static_cast<std::uint32_t*>(std::calloc(std::size_t{1} << bits, sizeof(std::uint32_t)))) {
        if (!nodes) throw std::bad_alloc();
    }
    ~PrefixNodes() { std::free(nodes); }
    PrefixNodes(const PrefixNodes&) = delete;
    PrefixNodes& operator=(const PrefixNodes&) = delete;
    std::uint32_t& at(std::uint32_t address) const { return nodes[address >> (32 - bits)]; }
    std::atomic_ref<std::uint32_t> slot(std::uint32_t address) const { return std::atomic_ref(at(address)); }
    std::uint32_t* nodes;
};

std::expected<MMDBReader, MMDBReader::ReadError> MMDBReader::fromBytes(std::vector<std::uint8_t> bytes) {
    auto owner = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const std::span<const std::uint8_t> data(*owner);
    return make(std::move(owner), data);
}

std::expected<MMDBReader, MMDBReader::OpenError> MMDBReader::open(const std::filesystem::path& path) {
    auto file = platform::MappedFile::open(path);
    if (!file) return std::unexpected(file.error());
    const auto data = file->bytes();
    auto reader = make(std::make_shared<const platform::MappedFile>(std::move(*file)), data);
    if (!reader) return std::unexpected(reader.error());
    return std::move(*reader);
}

std::expected<MMDBReader, MMDBReader::ReadError> MMDBReader::make(std::shared_ptr<const void> owner,
                                                                  std::span<const std::uint8_t> data) {
    MMDBReader reader;
    reader.ipv4Prefixes_ = std::make_shared<PrefixNodes>();
    reader.owner_ = std::move(owner);
    reader.data_ = data;
    if (auto done = reader.readMetadata(); !done) return std::unexpected(done.error());
    return reader;
}

std::expected<void, MMDBReader::ReadError> MMDBReader::readMetadata() {
    const auto marker = lastMarker(data_);
    if (!marker) return std::unexpected(ReadError::noMetadata);
    const std::uint64_t start = *marker + sizeof metadataMarker;
    const auto metadata = decode(start, start, 0);
    if (!metadata) return std::unexpected(ReadError::corrupt);
    const Value& map = metadata->value;
    if (!map.asMap()) return std::unexpected(ReadError::badMetadata);

    const auto nodeCount = wholeNumber(map.field("node_count"));
    const auto recordSize = wholeNumber(map.field("record_size"));
    const auto ipVersion = wholeNumber(map.field("ip_version"));
    if (!nodeCount || !recordSize || !ipVersion) return std::unexpected(ReadError::badMetadata);
    if (const Value* type = map.field("database_type"); type && type->asString()) databaseType_ = *type->asString();
    if (const Value* epoch = map.field("build_epoch")) buildEpoch_ = epoch->doubleValue();
    if (*recordSize != 24 && *recordSize != 28 && *recordSize != 32) return std::unexpected(ReadError::badMetadata);

    // Every node takes at least six bytes, so a count beyond the buffer's length cannot fit;
    // refusing it before multiplying keeps a huge (or negative) count from wrapping the tree's
    // size around into a length that passes.
    if (*nodeCount < 0 || static_cast<std::uint64_t>(*nodeCount) > data_.size())
        return std::unexpected(ReadError::corrupt);
    nodeCount_ = *nodeCount;
    recordSize_ = *recordSize;
    ipVersion_ = *ipVersion;
    searchTreeSize_ = nodeCount_ * recordSize_ / 4;
    dataSectionStart_ = searchTreeSize_ + separatorSize;
    if (static_cast<std::uint64_t>(dataSectionStart_) > data_.size()) return std::unexpected(ReadError::corrupt);

    if (ipVersion_ == 6) {
        std::uint64_t node = 0;
        for (int i = 0; i < 96 && node < static_cast<std::uint64_t>(nodeCount_); ++i) {
            const auto next = readRecord(node, 0);
            if (!next) return std::unexpected(next.error());
            node = *next;
        }
        ipv4Start_ = static_cast<std::int64_t>(node);
    }
    return {};
}

std::expected<std::uint64_t, MMDBReader::ReadError> MMDBReader::readRecord(std::uint64_t node, int bit) const {
    const std::uint64_t nodeBytes = static_cast<std::uint64_t>(recordSize_) / 4;
    if (node >= static_cast<std::uint64_t>(nodeCount_)) return std::unexpected(ReadError::corrupt);
    const std::uint8_t* p = data_.data() + node * nodeBytes;
    switch (recordSize_) {
        case 24: return nodeRecord<24>(p, bit);
        case 28: return nodeRecord<28>(p, bit);
        default: return nodeRecord<32>(p, bit);
    }
}

std::expected<std::optional<MMDBReader::Entry>, MMDBReader::ReadError> MMDBReader::record(
    const IPAddress& address) const {
    const bool v4 = address.family() == IPAddress::Family::v4;
    if (!v4 && ipVersion_ != 6) return std::nullopt;
    const std::uint64_t start = v4 && ipVersion_ == 6 ? static_cast<std::uint64_t>(ipv4Start_) : 0;
    const auto nodes = static_cast<std::uint64_t>(nodeCount_);
    const auto bits = address.bytes();
    const int bitCount = address.bitWidth();
    const auto walkBits = [&](std::uint64_t node, int from, int to) {
        switch (recordSize_) {
            case 24: return walk<24>(data_.data(), nodes, node, bits, from, to);
            case 28: return walk<28>(data_.data(), nodes, node, bits, from, to);
            default: return walk<32>(data_.data(), nodes, node, bits, from, to);
        }
    };
    std::uint64_t node;
    if (v4) {
        // Where the first bits lead is remembered: the top of the tree is the same for every
        // address under a prefix, and walking it costs a cache miss per level.
        const auto slot = ipv4Prefixes_->slot(static_cast<std::uint32_t>(load32(bits.data())));
        std::uint64_t known = slot.load(std::memory_order_relaxed);
        if (known == 0) {
            known = walkBits(start, 0, PrefixNodes::bits) + 1;
            if (known <= 0xFFFF'FFFF) slot.store(static_cast<std::uint32_t>(known), std::memory_order_relaxed);
        }
        node = walkBits(known - 1, PrefixNodes::bits, bitCount);
    } else {
        node = walkBits(start, 0, bitCount);
    }
    if (node == nodes) return std::nullopt;
    // A look-up that ends inside the tree, or a record pointing into the separator, is damage.
    if (node < nodes || node - nodes < static_cast<std::uint64_t>(separatorSize))
        return std::unexpected(ReadError::corrupt);
    return Entry{node - nodes - separatorSize + static_cast<std::uint64_t>(dataSectionStart_), 0};
}

void MMDBReader::prefetch(const IPAddress& address) const {
    // An IPv4 look-up starts in the prefix table, whose four megabytes no cache keeps; an IPv6
    // one starts at the root, which every look-up keeps warm.
    if (address.family() == IPAddress::Family::v4)
        __builtin_prefetch(&ipv4Prefixes_->at(static_cast<std::uint32_t>(load32(address.bytes().data()))));
}

std::expected<std::optional<MMDBReader::Value>, MMDBReader::ReadError> MMDBReader::value(
    const IPAddress& address) const {
    const auto entry = record(address);
    if (!entry) return std::unexpected(entry.error());
    if (!*entry) return std::nullopt;
    auto decoded = decode(**entry);
    if (!decoded) return std::unexpected(decoded.error());
    return std::move(*decoded);
}

std::expected<MMDBReader::Decoded, MMDBReader::ReadError> MMDBReader::decode(std::uint64_t offset,
                                                                             std::uint64_t sectionBase,
                                                                             int depth) const {
    return Decoder(data_, sectionBase).decode(offset, depth);
}

std::expected<MMDBReader::Value, MMDBReader::ReadError> MMDBReader::decode(Entry entry) const {
    const auto base = static_cast<std::uint64_t>(dataSectionStart_);
    // A text, where look-ups mostly end, is built directly.
    const Cursor cursor(data_);
    int depth = entry.depth;
    if (Control c;
        cursor.resolve(entry.offset, base, depth, c) && c.type == utf8String && cursor.has(c.payload, c.size))
        return textValue(cursor, c);
    auto decoded = decode(entry.offset, base, entry.depth);
    if (!decoded) return std::unexpected(decoded.error());
    return std::move(decoded->value);
}

std::expected<std::optional<MMDBReader::Entry>, MMDBReader::ReadError> MMDBReader::field(Entry entry,
                                                                                         std::string_view key) const {
    std::optional<Entry> found;
    if (auto done = fields(entry, {&key, 1}, {&found, 1}); !done) return std::unexpected(done.error());
    return found;
}

std::expected<void, MMDBReader::ReadError> MMDBReader::fields(Entry entry, std::span<const std::string_view> keys,
                                                              std::span<std::optional<Entry>> found) const {
    assert(keys.size() == found.size());
    std::ranges::fill(found, std::nullopt);
    const Cursor cursor(data_);
    const auto base = static_cast<std::uint64_t>(dataSectionStart_);
    int depth = entry.depth;
    Control c;
    if (!cursor.resolve(entry.offset, base, depth, c)) return std::unexpected(ReadError::corrupt);
    if (c.type != map) return {};
    if (c.size > 0 && depth + 1 > maxDepth) return std::unexpected(ReadError::corrupt);
    std::uint64_t next = c.payload;
    for (std::uint64_t i = 0; i < c.size; ++i) {
        // A key is a string or a pointer to a shared one.
        Control k;
        if (!cursor.read(next, k)) return std::unexpected(ReadError::corrupt);
        std::uint64_t afterKey = k.payload;
        if (k.type == pointer) {
            const std::uint64_t target = base + k.size;
            int keyDepth = depth + 2;
            if ((keyDepth > maxDepth || !cursor.shortText(target, k)) && !cursor.resolve(target, base, keyDepth, k))
                return std::unexpected(ReadError::corrupt);
        } else {
            afterKey += k.size;
        }
        if (k.type != utf8String || !cursor.has(k.payload, k.size)) return std::unexpected(ReadError::corrupt);
        const std::string_view text(reinterpret_cast<const char*>(cursor.at(k.payload)), k.size);
        Control value;
        if (!cursor.read(afterKey, value)) return std::unexpected(ReadError::corrupt);
        for (std::size_t j = 0; j < keys.size(); ++j) {
            // Most keys differ in length or first letter: no call to compare the rest.
            if (text.size() != keys[j].size() || (!text.empty() && text[0] != keys[j][0]) || text != keys[j]) continue;
            found[j] = Entry{afterKey, depth + 1};  // a repeated key: the last one counts
            // Start fetching a shared value now, while the rest of the map is read.
            if (value.type == pointer && base + value.size < data_.size())
                __builtin_prefetch(cursor.at(base + value.size));
        }
        // Only a later repeat of a key could change the answer, and none follows the last
        // value: leaving it unread spares walking what is often the map's largest part (a
        // city's names in every language).
        if (i + 1 == c.size) break;
        const auto afterValue = cursor.skipValue(value, depth + 1);
        if (!afterValue) return std::unexpected(afterValue.error());
        next = *afterValue;
    }
    return {};
}

std::expected<std::optional<MMDBReader::Entry>, MMDBReader::ReadError> MMDBReader::path(
    Entry entry, std::initializer_list<std::string_view> keys) const {
    std::optional<Entry> current = entry;
    for (const auto key : keys) {
        const auto next = field(*current, key);
        if (!next || !*next) return next;
        current = *next;
    }
    return current;
}

const MMDBReader::Value* MMDBReader::Value::field(std::string_view key) const {
    const Map* entries = asMap();
    if (!entries) return nullptr;
    const auto it = entries->find(key);
    return it == entries->end() ? nullptr : &it->second;
}

std::optional<double> MMDBReader::Value::doubleValue() const {
    switch (kind()) {
        case Kind::float64: return std::get<1>(storage_);
        case Kind::float32: return static_cast<double>(std::get<2>(storage_));
        case Kind::uint: return static_cast<double>(std::get<4>(storage_));
        case Kind::int32: return static_cast<double>(std::get<5>(storage_));
        default: return std::nullopt;
    }
}

std::string_view describe(MMDBReader::ReadError error) {
    switch (error) {
        case MMDBReader::ReadError::noMetadata: return "The file is not a MaxMind DB database: it has no metadata.";
        case MMDBReader::ReadError::badMetadata:
            return "The database's metadata lacks a usable node count, record size or IP version.";
        case MMDBReader::ReadError::corrupt: return "The database is damaged.";
    }
    return "The database could not be read.";
}

}  // namespace tolva
