/*
 * Keeps the user's blocked pages as one JSON file in the shared container. `load` reads the file
 * and passes its bytes to `decode`; `save` writes what `encode` returns. `add` and `remove` change
 * just the list in memory, so a caller loads, edits and then saves, and must not save after a
 * failed load. `matchList` derives sorted filter entries from the list, and `signature` reduces
 * such entries to one number.
 */
#include "shields/BlockedPagesShared.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "AtomicFile.h"
#include "KernelFiles.h"
#include "foundation/Hashing.h"
#include "foundation/InternetDateTime.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "json/JSONDocument.h"
#include "shields/BlockedPageKey.h"

namespace tolva::BlockedPagesShared {
namespace {

ReadError undecodable(std::string message) { return {ReadError::Kind::undecodable, std::move(message)}; }

// Reading throws DecodingFailure (caught by JSON::decoding) at the first value out of shape.
const JSON::Value& member(const JSON::Value& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) JSON::fail(std::string("missing \"") + key + "\"");
    return *found;
}

const std::string& text(const JSON::Value& value, const char* what) {
    if (!value.is_string()) JSON::fail(std::string("\"") + what + "\" is not text");
    return value.get_ref<const std::string&>();
}

BlockedPage readPage(const JSON::Value& object) {
    if (!object.is_object()) JSON::fail("a page is not an object");
    BlockedPage page;
    page.key = text(member(object, "key"), "key");
    const std::string& added = text(member(object, "added"), "added");
    const auto date = InternetDateTime::parse(added);
    if (!date) JSON::fail("\"added\" is no internet date-time in whole seconds: " + added);
    page.added = *date;
    // A missing field and a null mean the same; another value that is not text fails the list.
    if (const auto written = object.find("asWritten"); written != object.end() && !written->is_null())
        page.asWritten = text(*written, "asWritten");
    return page;
}

void writeString(JSON::Writer& writer, std::string_view value) {
    writer.string(unicode::isValidUTF8(value) ? std::string(value) : unicode::repairingUTF8(value));
}

}  // namespace

std::optional<std::filesystem::path> fileURL(const platform::AppGroupContainer& container) {
    const auto folder = container.url();
    if (!folder) return std::nullopt;
    return *folder / fileName;
}

std::expected<BlockedPagesFile, ReadError> decode(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return BlockedPagesFile{};  // holds no pages that could be lost
    // One bad page fails the whole list. Skipping it instead would hand out a shorter list, and
    // the next save would drop that page for good.
    auto decoded = JSON::decoding([&] {
        const JSON::Value root = JSON::Value::parse(bytes.begin(), bytes.end());
        if (!root.is_object()) JSON::fail("the file is not a JSON object");
        BlockedPagesFile file;
        const JSON::Value& version = member(root, "version");
        if (!version.is_number_integer()) JSON::fail("\"version\" is not an integer");
        // The number is kept as read, not compared with a known version, so `encode` writes the
        // same one back.
        file.version = version.get<std::int64_t>();
        const JSON::Value& pages = member(root, "pages");
        if (!pages.is_array()) JSON::fail("\"pages\" is not an array");
        for (const JSON::Value& object : pages) file.pages.push_back(readPage(object));
        return file;
    });
    if (!decoded) return std::unexpected(undecodable(decoded.error().message));
    return std::move(*decoded);
}

std::expected<BlockedPagesFile, ReadError> load(const platform::AppGroupContainer& container) {
    const auto file = fileURL(container);
    if (!file) return BlockedPagesFile{};
    const auto content = platform::readUntrustedFile(*file, fileLimit);
    // Of the read errors, only a missing file counts as an empty list; after another error the
    // caller could save an empty list over pages that exist.
    if (!content && content.error() == ENOENT) return BlockedPagesFile{};
    if (!content) {
        const int error = content.error();
        // The limit is shown in MiB: 16 * 1024 * 1024 >> 20 is 16.
        const bool notPlain = error == ELOOP || error == EINVAL || error == EFBIG;
        return std::unexpected(
            ReadError{ReadError::Kind::unreadable,
                      file->string() + ": " +
                          (notPlain ? "not a plain file of at most " + std::to_string(fileLimit >> 20) + " MiB"
                                    : std::generic_category().message(error))});
    }
    return decode(JSON::bytesOf(*content));
}

// The object is written by hand in sorted key order, so a new field has to go in at its
// alphabetical place. An empty list of version 1 gives {"pages":[],"version":1}.
std::string encode(const BlockedPagesFile& file) {
    JSON::Writer writer;
    writer.raw("{\"pages\":[");
    for (std::size_t i = 0; i < file.pages.size(); ++i) {
        const BlockedPage& page = file.pages[i];
        writer.raw(i == 0 ? "{\"added\":" : ",{\"added\":");
        writer.string(InternetDateTime::format(page.added));
        if (page.asWritten) {
            writer.raw(",\"asWritten\":");
            writeString(writer, *page.asWritten);
        }
        writer.raw(",\"key\":");
        writeString(writer, page.key);
        writer.raw("}");
    }
    writer.raw("],\"version\":");
    writer.integer(file.version);
    writer.raw("}");
    // A "/" stands only inside texts, so escaping every one escapes exactly those.
    std::string json = JSON::textOf(writer.bytes());
    // Runs over the finished JSON: the key "example.com/a" ends up as "example.com\/a", which a
    // JSON reader turns back into the same text.
    text::replaceAll(json, "/", "\\/");
    return json;
}

std::expected<void, std::error_code> save(const BlockedPagesFile& file, const platform::AppGroupContainer& container) {
    const auto url = fileURL(container);
    if (!url) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    std::error_code error;
    std::filesystem::create_directories(url->parent_path(), error);
    if (error) return std::unexpected(error);
    return platform::AtomicFile::write(*url, JSON::bytesOf(encode(file)));
}

std::optional<std::string> add(std::string_view typed, Date added, BlockedPagesFile& file) {
    auto key = BlockedPageKey::make(typed);
    if (!key || BlockedPageKey::isHostOnly(*key)) return std::nullopt;
    if (std::ranges::any_of(file.pages, [&](const BlockedPage& page) { return page.key == *key; })) return std::nullopt;
    file.pages.push_back({*key, added, BlockedPageKey::asWritten(typed)});
    return key;
}

bool remove(std::string_view typed, BlockedPagesFile& file) {
    const auto key = BlockedPageKey::make(typed);
    if (!key) return false;
    // Only an equal key goes, not pages below it: removing "example.com/a" leaves
    // "example.com/a/b" listed.
    return std::erase_if(file.pages, [&](const BlockedPage& page) { return page.key == *key; }) > 0;
}

bool isBlocked(std::string_view typed, std::span<const BlockedPage> pages) {
    return std::ranges::any_of(pages,
                               [&](const BlockedPage& page) { return BlockedPageKey::matches(typed, page.key); });
}

std::vector<std::string> matchList(std::span<const BlockedPage> pages) {
    std::set<std::string> entries;
    for (const BlockedPage& page : pages) {
        // `add` refuses such keys, but `decode` takes them from a file, so they have to be skipped
        // here as well.
        if (BlockedPageKey::isHostOnly(page.key)) continue;
        // The key "example.com/a" typed as "example.com/A" gives four entries: both forms, and
        // both with "m." in front. The set drops repeats and fixes the order, on which `signature`
        // depends.
        for (const auto& entry : {std::optional<std::string>(page.key), page.asWritten}) {
            if (!entry) continue;
            entries.insert(*entry);
            entries.insert("m." + *entry);
        }
    }
    return {entries.begin(), entries.end()};
}

std::uint32_t signature(std::span<const std::string> entries) {
    std::string joined;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Without the separator, "ab", "c" and "a", "bc" would hash the same bytes.
        if (i > 0) joined.push_back('\n');
        joined += entries[i];
    }
    const std::uint32_t hash = fnv1a32(joined);
    // The set bit keeps the result for a list with text from ever being 0.
    return joined.empty() ? hash : hash | 1u;
}

}  // namespace tolva::BlockedPagesShared
