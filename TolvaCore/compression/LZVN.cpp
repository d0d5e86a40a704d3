#include "compression/LZVN.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "compression/BlockFormat.h"

namespace tolva::LZFSE::LZVN {
namespace {

// The end-of-stream opcode and its seven padding bytes.
constexpr std::uint8_t endOfStream = 0x06;
constexpr std::size_t endOfStreamLength = 8;

enum class Op {
    smallDistance,
    mediumDistance,
    largeDistance,
    previousDistance,
    smallMatch,
    largeMatch,
    smallLiteral,
    largeLiteral,
    nop,
    end,
    undefined
};

Op classify(std::uint8_t opcode) {
    if (opcode >= 0xF0) return opcode == 0xF0 ? Op::largeMatch : Op::smallMatch;
    if (opcode >= 0xE0) return opcode == 0xE0 ? Op::largeLiteral : Op::smallLiteral;
    if (opcode >= 0xD0) return Op::undefined;
    if (opcode >= 0xA0 && opcode < 0xC0) return Op::mediumDistance;
    if (opcode >= 0x70 && opcode < 0x80) return Op::undefined;
    switch (opcode & 7) {
        case 7: return Op::largeDistance;
        case 6:
            if (opcode >= 0x40) return Op::previousDistance;
            if (opcode == endOfStream) return Op::end;
            return opcode == 0x0E || opcode == 0x16 ? Op::nop : Op::undefined;
        default: return Op::smallDistance;
    }
}

// Output with its bounds checked on every copy.
class Writer {
public:
    Writer(std::span<std::uint8_t> output, std::size_t start) : output_(output), position_(start) {}

    bool literal(const std::uint8_t* bytes, std::size_t length) {
        if (length > output_.size() - position_) return false;
        if (length == 0) return true;  // an empty output may have no storage to copy into
        std::memcpy(output_.data() + position_, bytes, length);
        position_ += length;
        return true;
    }
    // Copies byte by byte where source and destination overlap, repeating the last `distance`
    // bytes as the format intends.
    bool match(std::size_t distance, std::size_t length) {
        if (distance == 0 || distance > position_ || length > output_.size() - position_) return false;
        std::uint8_t* to = output_.data() + position_;
        const std::uint8_t* from = to - distance;
        if (distance >= length) {
            std::memcpy(to, from, length);
        } else {
            for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
        }
        position_ += length;
        return true;
    }
    bool full() const { return position_ == output_.size(); }

private:
    std::span<std::uint8_t> output_;
    std::size_t position_;
};

}  // namespace

bool decode(std::span<const std::uint8_t> payload, std::span<std::uint8_t> output, std::size_t start) {
    Writer writer(output, start);
    std::size_t distance = 0;  // the previous match distance; none yet
    std::size_t at = 0;
    const auto remaining = [&] { return payload.size() - at; };
    while (at < payload.size()) {
        const std::uint8_t* op = payload.data() + at;
        const std::uint8_t opcode = op[0];
        std::size_t opLength = 1, literals = 0, length = 0;
        switch (classify(opcode)) {
            case Op::smallDistance:  // LLMMMDDD DDDDDDDD
                opLength = 2;
                literals = opcode >> 6;
                length = ((opcode >> 3) & 7) + 3;
                // Every opcode is followed by at least one more: the stream's last is its end.
                if (remaining() <= opLength + literals) return false;
                distance = static_cast<std::size_t>(opcode & 7) << 8 | op[1];
                break;
            case Op::mediumDistance: {  // 101LLMMM DDDDDDMM DDDDDDDD
                opLength = 3;
                literals = (opcode >> 3) & 3;
                if (remaining() <= opLength + literals) return false;
                const unsigned tail = op[1] | op[2] << 8;
                length = ((opcode & 7u) << 2 | (tail & 3)) + 3;
                distance = tail >> 2;
                break;
            }
            case Op::largeDistance:  // LLMMM111 DDDDDDDD DDDDDDDD
                opLength = 3;
                literals = opcode >> 6;
                length = ((opcode >> 3) & 7) + 3;
                if (remaining() <= opLength + literals) return false;
                distance = op[1] | op[2] << 8;
                break;
            case Op::previousDistance:  // LLMMM110
                literals = opcode >> 6;
                length = ((opcode >> 3) & 7) + 3;
                if (remaining() <= opLength + literals) return false;
                break;
            case Op::smallMatch:  // 1111MMMM
                length = opcode & 0x0F;
                if (remaining() <= opLength) return false;
                break;
            case Op::largeMatch:  // 11110000 MMMMMMMM
                opLength = 2;
                if (remaining() <= opLength) return false;
                length = op[1] + 16u;
                break;
            case Op::smallLiteral:  // 1110LLLL
                literals = opcode & 0x0F;
                if (remaining() <= opLength + literals) return false;
                break;
            case Op::largeLiteral:  // 11100000 LLLLLLLL
                opLength = 2;
                if (remaining() <= opLength) return false;
                literals = op[1] + 16u;
                if (remaining() <= opLength + literals) return false;
                break;
            case Op::nop:
                if (remaining() <= opLength) return false;
                break;
            case Op::end:
                // The block ends exactly here, with all its bytes written.
                return remaining() == endOfStreamLength && writer.full();
            case Op::undefined: return false;
        }
        if (!writer.literal(op + opLength, literals)) return false;
        if (length > 0 && !writer.match(distance, length)) return false;
        at += opLength + literals;
    }
    return false;  // no end-of-stream opcode
}

// ---- Encoding: greedy matches of four bytes or more found through a hash of the next four ----

namespace {

constexpr int hashBits = 14;
constexpr std::size_t maxDistance = 0xFFFF;
// Literal-only and match-only opcodes: 1110LLLL or 11100000 LLLLLLLL, 1111MMMM or 11110000 MMMMMMMM.
constexpr std::uint8_t literalRun = 0xE0;
constexpr std::uint8_t matchRun = 0xF0;
constexpr std::size_t maxRun = 271;
// Longest match a literal-and-match opcode carries with 0, 1, 2 or 3 literals: longer ones would
// spill into the opcodes of other kinds.
constexpr std::array<std::size_t, 4> maxShortMatch = {10, 8, 6, 4};
constexpr std::size_t maxMediumMatch = 34;

class Emitter {
public:
    explicit Emitter(std::vector<std::uint8_t>& out) : out_(out) {}

    void literals(const std::uint8_t* bytes, std::size_t count) {
        while (count > 0) {
            const std::size_t run = std::min(count, maxRun);
            runOpcode(literalRun, run);
            out_.insert(out_.end(), bytes, bytes + run);
            bytes += run;
            count -= run;
        }
    }

    // Up to three literals ride with the match's opcode; more go ahead in literal opcodes.
    void match(const std::uint8_t* literalBytes, std::size_t literalCount, std::size_t distance, std::size_t length) {
        const std::size_t carried = std::min<std::size_t>(literalCount, 3);
        literals(literalBytes, literalCount - carried);
        literalBytes += literalCount - carried;
        const auto l = static_cast<std::uint8_t>(carried);
        std::size_t first;
        // The small form's three high distance bits stop at 5: 6 and 7 mark the other forms.
        if (distance < 0x600 && length <= maxShortMatch[carried]) {
            first = length;
            out_.push_back(static_cast<std::uint8_t>(l << 6 | (first - 3) << 3 | distance >> 8));
            out_.push_back(static_cast<std::uint8_t>(distance));
        } else if (distance < 0x4000) {
            first = std::min(length, maxMediumMatch);
            const std::size_t m = first - 3;
            out_.push_back(static_cast<std::uint8_t>(0xA0 | l << 3 | m >> 2));
            const std::size_t tail = distance << 2 | (m & 3);
            out_.push_back(static_cast<std::uint8_t>(tail));
            out_.push_back(static_cast<std::uint8_t>(tail >> 8));
        } else {
            first = std::min(length, maxShortMatch[carried]);
            out_.push_back(static_cast<std::uint8_t>(l << 6 | (first - 3) << 3 | 7));
            out_.push_back(static_cast<std::uint8_t>(distance));
            out_.push_back(static_cast<std::uint8_t>(distance >> 8));
        }
        out_.insert(out_.end(), literalBytes, literalBytes + carried);
        // The rest continues at the same distance.
        for (std::size_t rest = length - first; rest > 0;) {
            const std::size_t run = std::min(rest, maxRun);
            runOpcode(matchRun, run);
            rest -= run;
        }
    }

    void end() {
        out_.push_back(endOfStream);
        out_.insert(out_.end(), endOfStreamLength - 1, 0);
    }

private:
    // A run of 1 to 15 fits the opcode's low bits; 16 to 271 follows in a byte of its own.
    void runOpcode(std::uint8_t kind, std::size_t run) {
        if (run < 16) {
            out_.push_back(static_cast<std::uint8_t>(kind | run));
        } else {
            out_.push_back(kind);
            out_.push_back(static_cast<std::uint8_t>(run - 16));
        }
    }

    std::vector<std::uint8_t>& out_;
};

std::uint32_t hashOf(const std::uint8_t* bytes) {
    std::uint32_t word;
    std::memcpy(&word, bytes, 4);
    return (word * 2654435761U) >> (32 - hashBits);
}

}  // namespace

std::vector<std::uint8_t> encode(std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> out;
    out.reserve(data.size() / 2 + 16);
    Emitter emit(out);
    // Positions plus one, so zero means no earlier position.
    std::vector<std::uint32_t> table(std::size_t{1} << hashBits, 0);
    const std::uint8_t* bytes = data.data();
    std::size_t literalStart = 0, at = 0;
    while (at + 4 <= data.size()) {
        const std::uint32_t hash = hashOf(bytes + at);
        const std::size_t candidate = table[hash];
        table[hash] = static_cast<std::uint32_t>(at + 1);
        if (candidate == 0 || at - (candidate - 1) > maxDistance ||
            std::memcmp(bytes + candidate - 1, bytes + at, 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t from = candidate - 1;
        std::size_t length = 4;
        while (at + length < data.size() && bytes[from + length] == bytes[at + length]) ++length;
        emit.match(bytes + literalStart, at - literalStart, at - from, length);
        at += length;
        literalStart = at;
    }
    emit.literals(bytes + literalStart, data.size() - literalStart);
    emit.end();
    return out;
}

}  // namespace tolva::LZFSE::LZVN
