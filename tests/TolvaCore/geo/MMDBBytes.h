#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// Hand-made MaxMind DB bytes for the cases no writer produces: odd metadata, damaged trees and
// values, pointer tricks.
namespace tolva::testing::mmdb {

using Bytes = std::vector<std::uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The control bytes of a value of `type` and `size` (extended types and long sizes included).
inline Bytes control(int type, std::uint64_t size) {
    Bytes out;
    const int head = type > 7 ? 0 : type;
    std::uint8_t sizeBits;
    Bytes sizeBytes;
    if (size < 29) {
        sizeBits = static_cast<std::uint8_t>(size);
    } else if (size < 285) {
        sizeBits = 29, sizeBytes = {static_cast<std::uint8_t>(size - 29)};
    } else if (size < 65'821) {
        const auto n = size - 285;
        sizeBits = 30, sizeBytes = {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    } else {
        const auto n = size - 65'821;
        sizeBits = 31;
        sizeBytes = {static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                     static_cast<std::uint8_t>(n)};
    }
    out.push_back(static_cast<std::uint8_t>(head << 5 | sizeBits));
    if (type > 7) out.push_back(static_cast<std::uint8_t>(type - 7));
    return out + sizeBytes;
}

inline Bytes string(std::string_view text) { return control(2, text.size()) + Bytes(text.begin(), text.end()); }
// An unsigned number of `type` (5, 6, 9, 10) or an int32 (8) in exactly the bytes given.
inline Bytes number(int type, std::initializer_list<std::uint8_t> bigEndian) {
    return control(type, bigEndian.size()) + Bytes(bigEndian);
}
inline Bytes uint32(std::uint32_t n) {
    return number(6, {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                      static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
}
inline Bytes map(std::uint64_t pairs) { return control(7, pairs); }
inline Bytes array(std::uint64_t elements) { return control(11, elements); }
// A pointer of size 0-3 with its three value bits and following bytes as given.
inline Bytes pointer(int size, std::uint8_t valueBits, std::initializer_list<std::uint8_t> rest) {
    return Bytes{static_cast<std::uint8_t>(1 << 5 | size << 3 | valueBits)} + Bytes(rest);
}
// A pointer of the smallest size to `target`.
inline Bytes pointerTo(std::uint32_t target) {
    if (target < 2048) return pointer(0, static_cast<std::uint8_t>(target >> 8), {static_cast<std::uint8_t>(target)});
    const std::uint32_t n = target - 2048;
    return pointer(1, static_cast<std::uint8_t>(n >> 16),
                   {static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
}

inline const Bytes marker = {0xAB, 0xCD, 0xEF, 'M', 'a', 'x', 'M', 'i', 'n', 'd', '.', 'c', 'o', 'm'};

// Metadata of a tree: node count, record size and IP version as uint32s.
inline Bytes metadata(std::uint32_t nodeCount, std::uint32_t recordSize, std::uint32_t ipVersion) {
    return map(3) + string("node_count") + uint32(nodeCount) + string("record_size") + uint32(recordSize) +
           string("ip_version") + uint32(ipVersion);
}

// A 24-bit IPv4 tree of one node: addresses below 128.0.0.0 reach the value at the start of
// `data`, the others have no record.
inline Bytes oneRecordDatabase(const Bytes& data) {
    const Bytes node = {0, 0, 17, 0, 0, 1};  // left: the data at offset 0; right: no data
    return node + Bytes(16, 0) + data + marker + metadata(1, 24, 4);
}

}  // namespace tolva::testing::mmdb
