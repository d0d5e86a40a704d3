/*
 * Saves and restores process starts as plain text, and treats whatever it cannot use as absent.
 * Reading accepts the file only when its first line is the current boot's identifier, then takes
 * each line by itself, so one damaged line costs one start.
 */
#include "provider/KnownStartsFile.h"

#include <fmt/format.h>

#include <charconv>
#include <sstream>

#include "AtomicFile.h"
#include "KernelFiles.h"
#include "json/JSON.h"

namespace tolva {
namespace {

// Takes one number off the front of the line, so successive calls walk through its fields: from
// "412 17.5 900" the first call yields 412 and leaves " 17.5 900".
template <class T>
bool parseField(std::string_view& line, T& value) {
    while (line.starts_with(' ')) line.remove_prefix(1);
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc()) return false;
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    return true;
}

}  // namespace

std::vector<ProcessLiveness::KnownStart> KnownStartsFile::read(const std::filesystem::path& file,
                                                               const std::string& bootID) {
    // The folder is the product group's to write: a link or a FIFO there is not read.
    const auto text = platform::readUntrustedFile(file, maximumSize);
    if (!text) return {};
    std::istringstream in(*text);
    std::string line;
    if (!std::getline(in, line) || line != bootID) return {};
    std::vector<ProcessLiveness::KnownStart> starts;
    while (std::getline(in, line)) {
        std::string_view rest = line;
        ProcessLiveness::KnownStart start;
        // The order of the calls is the order of the fields that write puts out. Text left after
        // the third field rejects the line.
        if (parseField(rest, start.pid) && parseField(rest, start.seenAt.secondsSince1970) &&
            parseField(rest, start.startTicks) && rest.empty()) {
            starts.push_back(start);
        }
    }
    return starts;
}

// The identifier must not contain a line break, or read would compare only its first part and find
// no match.
std::expected<void, std::error_code> KnownStartsFile::write(const std::filesystem::path& file,
                                                            const std::string& bootID,
                                                            const std::vector<ProcessLiveness::KnownStart>& starts,
                                                            mode_t mode) {
    // Shortest forms that read back exactly: the creation time is part of the key.
    std::string text = bootID + "\n";
    for (const auto& start : starts) {
        text += fmt::format("{} {} {}\n", start.pid, start.seenAt.secondsSince1970, start.startTicks);
    }
    return platform::AtomicFile::write(file, JSON::bytesOf(text), mode);
}

}  // namespace tolva
