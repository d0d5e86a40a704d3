#pragma once

// A strict pull reader of JSON text, for decoding records straight from their bytes. It reads
// only what it is sure of: malformed text, a value a coding will not take, a repeated key or
// anything else out of the ordinary makes it give up (Reader::Unreadable), and the caller then
// decodes the same bytes through the library's document, which decides the answer and words the
// error. So the reader never has to agree with the library on a failure, only on a success.
// Include only from .cpp files (through json/JSONCoding.h).

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace tolva::JSON {

// A number as the JSON library holds it: a whole number written without a fraction part or an
// exponent is unsigned when it is not negative and signed otherwise; any other number is a double.
struct Number {
    enum class Kind { unsignedInteger, signedInteger, floating };
    Kind kind = Kind::unsignedInteger;
    std::uint64_t unsignedValue = 0;
    std::int64_t signedValue = 0;
    double floatingValue = 0;
};

class Reader {
public:
    // Thrown where the reader gives up.
    struct Unreadable {};
    [[noreturn]] static void giveUp() { throw Unreadable{}; }

    explicit Reader(std::span<const std::uint8_t> bytes)
        : at_(reinterpret_cast<const char*>(bytes.data())), end_(at_ + bytes.size()) {}

    bool nextIsNull() { return peek() == 'n'; }
    void null() { word("null"); }
    bool boolean() {
        if (peek() == 't') return word("true"), true;
        return word("false"), false;
    }
    Number number();
    // The text of a string, valid until the next string is read.
    std::string_view string();

    // `[`: true when an element follows; then `nextElement` after each element.
    bool beginArray() { return begin('[', ']'); }
    bool nextElement() { return next(']'); }
    // `{`: true when a member follows; then `key` (which reads the colon too) before each value
    // and `nextMember` after it.
    bool beginObject() { return begin('{', '}'); }
    std::string_view key() {
        if (peek() != '"') giveUp();
        const std::string_view name = string();
        if (peek() != ':') giveUp();
        ++at_;
        return name;
    }
    bool nextMember() { return next('}'); }
    // Reads the key and its colon when the key is `name` written as it is (`name` holds no
    // character that JSON escapes, as json/Fields.h checks of every field's key); otherwise
    // reads nothing and says no.
    bool keyIs(std::string_view name) {
        if (peek() != '"' || static_cast<std::size_t>(end_ - at_) < name.size() + 2 || at_[name.size() + 1] != '"' ||
            std::memcmp(at_ + 1, name.data(), name.size()) != 0)
            return false;
        at_ += name.size() + 2;
        if (peek() != ':') giveUp();
        ++at_;
        return true;
    }

    // How many bytes of the text are not read yet.
    std::size_t bytesLeft() const { return static_cast<std::size_t>(end_ - at_); }

    // Reads past a value of any kind, checking it as strictly as the rest.
    void skip();
    // Only white space may follow the document's value.
    void finish() {
        if (peek() != '\0' || at_ != end_) giveUp();
    }

private:
    static constexpr int maximumDepth = 512;

    // The next character after white space, or NUL at the end (a NUL in the text is no value).
    char peek() {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
        return at_ == end_ ? '\0' : *at_;
    }
    void word(std::string_view text) {
        if (peek() != text[0] || static_cast<std::size_t>(end_ - at_) < text.size() ||
            std::memcmp(at_, text.data(), text.size()) != 0)
            giveUp();
        at_ += text.size();
    }
    bool begin(char open, char close) {
        if (peek() != open || ++depth_ > maximumDepth) giveUp();
        ++at_;
        if (peek() != close) return true;
        ++at_;
        --depth_;
        return false;
    }
    bool next(char close) {
        const char c = peek();
        if (c != ',' && c != close) giveUp();  // before stepping: at the end there is nothing to step over
        ++at_;
        if (c == ',') return true;
        --depth_;
        return false;
    }
    std::string_view escapedString(const char* start, const char* escape);
    Number floatingNumber(const char* start);

    const char* at_;
    const char* end_;
    int depth_ = 0;
    std::string unescaped_;
};

}  // namespace tolva::JSON
