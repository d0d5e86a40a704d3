/*
 * Bridges the codings and nlohmann's ordered JSON documents, and writes JSON text directly. Bytes
 * enter through parse(), where the library's SAX parser drives a DocumentBuilder that assembles
 * the tree; withDocument() lends that tree to a callback, and the `document` calls read it by type
 * or position. In the other direction, Writer appends numbers and strings to its buffer, falling
 * back on the library's dump for text that is not UTF-8. Pointers and references handed out here
 * point into the document, so it must outlive them and stay unchanged.
 */
#include "json/JSONCoding.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "json/JSONDocument.h"
#include "json/JSONText.h"

namespace tolva::JSON {

namespace document {

bool isNull(const Value& value) { return value.is_null(); }
bool isObject(const Value& value) { return value.is_object(); }
bool isArray(const Value& value) { return value.is_array(); }

std::optional<bool> boolean(const Value& value) {
    return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
}

std::optional<Number> number(const Value& value) {
    if (!value.is_number()) return std::nullopt;
    Number number;
    // Unsigned must be tested first, because is_number_integer() is true for unsigned values too.
    // This branch leaves `kind` as Number starts out.
    if (value.is_number_unsigned()) {
        number.unsignedValue = value.get<std::uint64_t>();
    } else if (value.is_number_integer()) {
        number.kind = Number::Kind::signedInteger;
        number.signedValue = value.get<std::int64_t>();
    } else {
        number.kind = Number::Kind::floating;
        number.floatingValue = value.get<double>();
    }
    return number;
}

// Null when the value is not a string; otherwise a pointer to the text inside the document, not a
// copy.
const std::string* string(const Value& value) { return value.get_ptr<const std::string*>(); }

// The library gives a scalar a size of 1, so anything but an array or object is answered here with
// 0.
std::size_t size(const Value& container) { return container.is_structured() ? container.size() : 0; }

// The index is not checked: callers confirm the value is an array and stay below size().
const Value& element(const Value& array, std::size_t index) { return array.get_ref<const Value::array_t&>()[index]; }

// An object's members are a vector of key and value pairs underneath: reached by position.
std::string_view key(const Value& object, std::size_t index) {
    return object.get_ref<const Value::object_t&>().begin()[static_cast<std::ptrdiff_t>(index)].first;
}

const Value& memberValue(const Value& object, std::size_t index) {
    return object.get_ref<const Value::object_t&>().begin()[static_cast<std::ptrdiff_t>(index)].second;
}

}  // namespace document

// Compares each member with each case name and counts the matches. With names "a" and "b",
// {"b":1,"x":2} gives index 1 and the payload 1, while {"a":1,"b":2} counts two and fails.
FoundCase readSingleCase(const Value& value, std::span<const std::string_view> caseNames) {
    if (!value.is_object()) fail("Expected to decode a keyed object but found another type.");
    const Value* payload = nullptr;
    std::size_t index = 0;
    int found = 0;
    for (const auto& [key, member] : value.items()) {
        for (std::size_t i = 0; i < caseNames.size(); ++i) {
            if (key == caseNames[i]) {
                ++found;
                index = i;
                payload = &member;
            }
        }
    }
    // Exactly one match also guarantees that `payload` is set before it is dereferenced below. The
    // returned FoundCase refers into `value`.
    if (found != 1) fail("Invalid number of keys found, expected one.");
    return FoundCase{index, *payload};
}

const Value* member(const Value& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    // Looked up with find() because indexing a const object by a missing key is not allowed.
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

std::optional<std::string> stringMember(const Value& value, std::string_view key) {
    const Value* text = member(value, key);
    if (!text || !text->is_string()) return std::nullopt;
    return text->get<std::string>();
}

bool isArrayOfObjects(const Value& value) {
    return value.is_array() && std::ranges::all_of(value, [](const Value& element) { return element.is_object(); });
}

void Writer::number(double value) {
    if (!std::isfinite(value)) {
        // JSON has no infinity or NaN, so null keeps the text well formed while the flag makes
        // encodeOrError() refuse the whole result.
        wroteNonFinite_ = true;
        raw("null");
    } else if (std::trunc(value) == value && std::fabs(value) < 0x1p53) {
        integer(static_cast<std::int64_t>(value));
    } else {
        char digits[64];
        const char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);  // as the dump writes
        // The library's to_chars adds no terminating zero, so the length comes from the returned
        // end.
        append(digits, static_cast<std::size_t>(end - digits));
    }
}

void Writer::string(std::string_view text) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    // Remembered so that everything written for this string, opening quote included, can be
    // dropped if bad UTF-8 turns up later.
    const std::size_t start = text_.size();
    put('"');
    const char* plain = text.data();
    const char* const end = plain + text.size();
    // `plain` marks the start of text not yet copied and `p` the scan position. Valid UTF-8 moves
    // only `p`, so it joins the pending run and is copied along with its neighbours in one append.
    for (const char* p = endOfPlainText(plain, end); p != end; p = endOfPlainText(p, end)) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x80) {
            p = pastUTF8(p, end);
            if (p) continue;
            // Text that is not UTF-8 is rare: the library's dump replaces what it cannot read.
            text_.resize(start);
            // The dump supplies its own quotes, so nothing more may be appended after it.
            return raw(Value(std::string(text)).dump(-1, ' ', false, Value::error_handler_t::replace));
        }
        append(plain, static_cast<std::size_t>(p - plain));
        // Steps past the escaped character, so the next run starts after it and it is not copied
        // raw as well.
        plain = ++p;
        switch (c) {
            case '"': raw("\\\""); break;
            case '\\': raw("\\\\"); break;
            case '\b': raw("\\b"); break;
            case '\t': raw("\\t"); break;
            case '\n': raw("\\n"); break;
            case '\f': raw("\\f"); break;
            case '\r': raw("\\r"); break;
            default:
                raw("\\u00");
                put(hexDigits[c >> 4]);
                put(hexDigits[c & 0x0F]);
        }
    }
    append(plain, static_cast<std::size_t>(end - plain));
    put('"');
}

Bytes dump(const Value& value) {
    // The replace handler matters: the library's default throws on invalid UTF-8.
    const std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return Bytes(text.begin(), text.end());
}

namespace {

// Builds the document as nlohmann's own parser does, except that an object's members are appended
// without looking for an earlier member of the same name on every key: that search made reading
// an object of n members cost n² comparisons (a learned model holds tens of thousands). Repeated
// names are settled once the object is closed, as before: the first place, the last value.
class DocumentBuilder {
public:
    using Members = std::vector<std::pair<const std::string, Value>>;

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(Value::number_integer_t value) { return place(value); }
    bool number_unsigned(Value::number_unsigned_t value) { return place(value); }
    bool number_float(Value::number_float_t value, const std::string&) { return place(value); }
    bool string(std::string& value) { return place(std::move(value)); }
    // Part of the library's SAX interface; JSON text has no binary values.
    bool binary(Value::binary_t& value) { return place(Value::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(Value::object()); }
    bool key(std::string& name) {
        Members& members = membersOf(*open_.back());
        // A null holds the member's place until its value arrives. `member_` must be set after the
        // append, which may move the earlier members.
        members.emplace_back(std::move(name), nullptr);
        member_ = &members.back().second;
        return true;
    }
    bool end_object() {
        // Must run before the pop, while the innermost open container is still this object.
        settleRepeatedNames(*open_.back());
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&) {
        // Returning false stops the parser and makes sax_parse() report failure; the details are
        // dropped because parse() words its own error.
        return false;
    }

    Value& document() { return document_; }

private:
    // Puts a scalar where the next value goes; a container also becomes the one being filled.
    template <class T>
    Value* put(T&& value) {
        // No open container means this is the top-level value.
        if (open_.empty()) {
            document_ = Value(std::forward<T>(value));
            return &document_;
        }
        Value& container = *open_.back();
        if (container.is_array()) {
            container.push_back(Value(std::forward<T>(value)));
            return &container.back();
        }
        *member_ = Value(std::forward<T>(value));
        return member_;
    }
    template <class T>
    bool place(T&& value) {
        put(std::forward<T>(value));
        return true;
    }
    bool open(Value&& container) {
        // The pointer stays valid while the container is open, since its parent receives no
        // further values until it closes. An inner object overwrites `member_`, but the outer one
        // sets it again at its next key.
        open_.push_back(put(std::move(container)));
        return true;
    }

    // An object's members as the list they are kept in.
    static Members& membersOf(Value& object) { return *object.get_ptr<Value::object_t*>(); }

    static void settleRepeatedNames(Value& object) {
        const bool repeated = holdsRepeatedKeys(membersOf(object));
        // Objects without repeats, the usual case, skip the rebuild and its search for every name.
        if (!repeated) return;
        Value settled = Value::object();
        // Indexing appends a new name and finds an existing one, so {"a":1,"b":2,"a":3} becomes
        // {"a":3,"b":2}.
        for (auto& [name, value] : membersOf(object)) settled[name] = std::move(value);
        object = std::move(settled);
    }

    Value document_;
    std::vector<Value*> open_;  // the containers being filled, innermost last
    Value* member_ = nullptr;   // where the value of the last key goes
};

}  // namespace

std::expected<Value, Error> parse(std::span<const std::uint8_t> bytes) {
    DocumentBuilder builder;
    if (!Value::sax_parse(bytes.begin(), bytes.end(), &builder))
        return std::unexpected(Error{"The given data was not valid JSON."});
    // document() returns a reference, so the move is needed to avoid copying the whole tree.
    return std::move(builder.document());
}

std::optional<Error> withDocument(std::span<const std::uint8_t> bytes,
                                  void (*use)(void* context, const Value& document), void* context) {
    const auto document = parse(bytes);
    if (!document) return document.error();
    // The document dies when this function returns, so `use` must copy whatever it wants to keep.
    use(context, *document);
    return std::nullopt;
}

}  // namespace tolva::JSON

// Plain texts travel as settings values on their own ("knowledgeIndexStamp").
TOLVA_JSON_INSTANTIATE(std::string);
