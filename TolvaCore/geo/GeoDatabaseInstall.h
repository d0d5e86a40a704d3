#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "geo/MMDBReader.h"

// Puts a downloaded location database in place once it has proved itself: unpacked, written
// beside the installed copy, opened, and asked about an address whose answer is known. The
// installed file is replaced by a rename, never written over, so a reader that still maps it
// keeps its pages.
namespace tolva::GeoDatabaseInstall {

// An unpacked database larger than this is refused before it fills the memory.
inline constexpr std::size_t maxDatabaseBytes = std::size_t{1} << 30;

// The address every proof asks about, and what each kind of database must answer for it.
inline constexpr std::string_view proofAddress = "8.8.8.8";
inline constexpr std::string_view proofCountry = "US";
inline constexpr double proofASN = 15169;

struct Failure {
    enum class Reason {
        damaged,          // not gzip, or the gzip does not unpack
        invalidDatabase,  // not the expected kind of database, or a wrong answer to the proof
        unreadable,       // the unpacked file is not a database that can be read
        fileSystem,       // the folder, the write, the rename
    };
    Reason reason;
    std::string description;  // for the log
};

// Unpacks `gzipped` and installs it as "<fileName>.mmdb" in `folder` (made when missing) after it
// has proved itself as a database of `kind` ("City" for the city layout, else the network-owner
// one), and returns a reader over the installed file. While it is tested the file is called
// "<fileName>.download"; it is gone again after any failure, and the installed file is then
// untouched.
std::expected<std::shared_ptr<const MMDBReader>, Failure> install(std::span<const std::uint8_t> gzipped,
                                                                  const std::filesystem::path& folder,
                                                                  std::string_view fileName, std::string_view kind);

// Whether `reader` is a database of `kind` that answers the proof address as it must.
std::expected<bool, MMDBReader::ReadError> proves(const MMDBReader& reader, std::string_view kind);

}  // namespace tolva::GeoDatabaseInstall
