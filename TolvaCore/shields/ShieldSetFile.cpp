// The "FSH1" shield file: how a ShieldSet travels to the filter and rests beside its database.
//
//   magic   4 bytes  "FSH1"
//   then sections back to back up to the last byte (no count, no trailer):
//     N      1 byte   name length
//     name   N bytes  a shield's raw value, or "_bypassGuard"
//     C      4 bytes  hash count (unsigned, little-endian)
//     hashes 8 × C    strictly ascending unsigned 64-bit hashes, little-endian
//
// Only hashes are stored, never host names.

#include <array>

#include "shields/ShieldSet.h"

namespace tolva {
namespace {

constexpr std::array<std::uint8_t, 4> magic{'F', 'S', 'H', '1'};
constexpr std::string_view bypassGuardSectionName = "_bypassGuard";
constexpr std::size_t countSize = 4;
constexpr std::size_t hashSize = 8;

void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t readLittleEndian(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    return value;
}

// One section. The names in use are at most 12 bytes and no list comes near 2^32 hashes.
void writeSection(std::vector<std::uint8_t>& bytes, std::string_view name, const DomainHashSet& set) {
    bytes.push_back(static_cast<std::uint8_t>(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    appendLittleEndian(bytes, set.hashes.size(), countSize);
    for (const std::uint64_t hash : set.hashes) appendLittleEndian(bytes, hash, hashSize);
}

}  // namespace

std::vector<std::uint8_t> ShieldSet::encode() const {
    std::size_t size = magic.size();
    const auto sectionSize = [](std::string_view name, const DomainHashSet& set) {
        return 1 + name.size() + countSize + hashSize * set.hashes.size();
    };
    for (const auto& [shield, list] : lists_) size += sectionSize(rawValue(shield), list);
    if (!bypassGuard_.isEmpty()) size += sectionSize(bypassGuardSectionName, bypassGuard_);

    std::vector<std::uint8_t> bytes(magic.begin(), magic.end());
    bytes.reserve(size);
    for (const auto& [shield, list] : lists_) writeSection(bytes, rawValue(shield), list);
    if (!bypassGuard_.isEmpty()) writeSection(bytes, bypassGuardSectionName, bypassGuard_);
    return bytes;
}

std::optional<ShieldSet> ShieldSet::decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return ShieldSet::empty();
    if (bytes.size() < magic.size() || !std::ranges::equal(bytes.first(magic.size()), magic)) return std::nullopt;

    Lists lists;
    DomainHashSet guard;
    std::size_t offset = magic.size();
    while (offset < bytes.size()) {
        const std::size_t remaining = bytes.size() - offset;
        const std::size_t nameLength = bytes[offset];
        if (1 + nameLength + countSize > remaining) return std::nullopt;
        const auto name = bytes.subspan(offset + 1, nameLength);
        offset += 1 + nameLength;
        const std::uint64_t count = readLittleEndian(&bytes[offset], countSize);
        offset += countSize;
        if (count > (bytes.size() - offset) / hashSize) return std::nullopt;

        std::vector<std::uint64_t> hashes(count);
        for (std::uint64_t i = 0; i < count; ++i) {
            hashes[i] = readLittleEndian(&bytes[offset], hashSize);
            offset += hashSize;
            if (i > 0 && hashes[i] <= hashes[i - 1]) return std::nullopt;
        }
        if (count == 0) continue;

        // Names are compared as raw bytes: every name we know is ASCII, so bytes that are not
        // valid UTF-8 can never equal one, just as their decoded text (with U+FFFD) could not.
        const std::string_view nameText(reinterpret_cast<const char*>(name.data()), name.size());
        if (nameText == bypassGuardSectionName) {
            guard = DomainHashSet{std::move(hashes)};
        } else if (const auto shield = fromRawValue<Shield>(nameText)) {
            lists.insert_or_assign(*shield, DomainHashSet{std::move(hashes)});
        }
    }
    return ShieldSet(AsRead{}, std::move(lists), std::move(guard));
}

}  // namespace tolva
