/*
 * Turns CSV text into a map from assignment to name, and such a map into lines of text. CSVReader
 * goes through the text once, one record per call, and largeBlockOwners filters the rows and
 * normalises both columns before storing them. Its keys hold only hexadecimal digits and its names
 * no line breaks, so vendorTable needs no escaping.
 */
#include "IEEEListing.h"

#include <algorithm>
#include <vector>

namespace tolva::IEEEListing {
namespace {

// Reads RFC 4180 records: fields separated by commas, a quoted field may hold commas, line
// breaks and doubled quotes.
class CSVReader {
public:
    explicit CSVReader(std::string_view text) : text_(text) {}

    // Returns false only when no text is left, so a last record without a line break still comes
    // out, and a blank line gives one empty field.
    bool next(std::vector<std::string>& fields) {
        fields.clear();
        if (at_ >= text_.size()) return false;
        std::string field;
        bool quoted = false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (quoted) {
                // Inside quotes only a quote is special: "A ""B"", C" is read as the single field
                // A "B", C.
                if (c != '"') {
                    field += c;
                } else if (at_ < text_.size() && text_[at_] == '"') {
                    field += '"';
                    ++at_;
                } else {
                    quoted = false;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                fields.push_back(std::move(field));
                field.clear();
            } else if (c == '\n') {
                break;
            } else if (c != '\r') {
                field += c;
            }
        }
        fields.push_back(std::move(field));
        return true;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

bool isAssignment(std::string_view key) {
    return key.size() == 6 &&
           std::ranges::all_of(key, [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string displayName(std::string name) {
    // Line breaks become spaces before the trimming, so those at the ends go too. A blank name
    // ends up empty.
    std::ranges::replace_if(
        name, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::map<std::string, std::string> largeBlockOwners(std::string_view csv) {
    std::map<std::string, std::string> owners;
    CSVReader reader(csv);
    std::vector<std::string> fields;
    reader.next(fields);  // the column names
    while (reader.next(fields)) {
        if (fields.size() < 3 || fields[0] != "MA-L") continue;
        std::string key = fields[1];
        // Must come before the check, which refuses lower-case digits: 00000c is stored as 00000C.
        std::ranges::transform(key, key.begin(), [](char c) { return c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c; });
        if (!isAssignment(key)) continue;
        owners.insert_or_assign(std::move(key), displayName(fields[2]));
    }
    return owners;
}

std::string vendorTable(const std::map<std::string, std::string>& owners) {
    std::string table;
    for (const auto& [key, name] : owners) table += key + '\t' + name + '\n';
    return table;
}

}  // namespace tolva::IEEEListing
