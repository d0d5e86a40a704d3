/*
 * Produces the neighbour listing from either of two sources. readKernelTable loads a table file
 * and passes it to listingFromKernelTable, which rewrites each row in the arp tool's form;
 * runArpTool runs the tool and returns its output unparsed.
 */
#include "NeighbourCache.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Command.h"

namespace tolva::platform {
namespace {

// The kernel marks a resolved entry with ATF_COM.
constexpr unsigned long completeFlag = 0x2;

}  // namespace

std::expected<std::string, std::error_code> NeighbourCache::readKernelTable(const std::filesystem::path& file) {
    std::ifstream in(file);
    // Any failure to open is reported as a missing file, whatever the cause.
    if (!in) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(std::make_error_code(std::errc::io_error));
    return listingFromKernelTable(table);
}

// Columns: IP address, HW type, Flags, HW address, Mask, Device; the first line names them.
std::string NeighbourCache::listingFromKernelTable(std::string_view table) {
    std::istringstream lines{std::string(table)};
    std::string line, listing;
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
        std::istringstream columns(line);
        std::string ip, type, flags, hardware, mask, device;
        // A row with fewer than six columns, such as a blank line, is skipped.
        if (!(columns >> ip >> type >> flags >> hardware >> mask >> device)) continue;
        // Flags are hexadecimal text, and base 16 accepts the 0x prefix: 0x6 & 0x2 is 2, so
        // complete; 0x0 is not.
        const bool complete = (std::strtoul(flags.c_str(), nullptr, 16) & completeFlag) != 0;
        listing += "? (" + ip + ") at " + (complete ? hardware + " [ether]" : "<incomplete>") + " on " + device + "\n";
    }
    return listing;
}

std::expected<std::string, std::error_code> NeighbourCache::runArpTool(const std::vector<std::string>& command,
                                                                       std::chrono::milliseconds timeout) {
    auto result = runCommand(command, {.captureErrors = false, .timeout = timeout});
    if (!result) return std::unexpected(result.error());
    // Output of a failed run is dropped, even if some lines were printed.
    if (result->status != 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    return std::move(result->output);
}

}  // namespace tolva::platform
