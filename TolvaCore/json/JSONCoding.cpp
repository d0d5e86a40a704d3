#include "json/JSONCoding.h"

#include <algorithm>

namespace tolva::JSON {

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
    if (found != 1) fail("Invalid number of keys found, expected one.");
    return FoundCase{index, *payload};
}

const Value* member(const Value& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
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

Bytes dump(const Value& value) {
    const std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return Bytes(text.begin(), text.end());
}

std::expected<Value, Error> parse(std::span<const std::uint8_t> bytes) {
    Value value = Value::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::unexpected(Error{"The given data was not valid JSON."});
    return value;
}

bool holdsOnlyFiniteNumbers(const Value& value) {
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    if (value.is_structured()) {
        for (const auto& element : value) {
            if (!holdsOnlyFiniteNumbers(element)) return false;
        }
    }
    return true;
}

}  // namespace tolva::JSON
