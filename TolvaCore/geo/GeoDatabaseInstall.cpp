/*
 * Unpacks a gzip download in memory, writes it under a temporary name, tests it with a known
 * look-up and renames it to the installed name. `install` runs these steps in order and stops at
 * the first failure, which carries a reason to act on and a text for the log. Calls with the same
 * folder and file name share one temporary file, so they must not overlap.
 */
#include "geo/GeoDatabaseInstall.h"

#include <fmt/format.h>

#include <cstdio>
#include <variant>

#include "AtomicFile.h"
#include "geo/Gzip.h"

namespace tolva::GeoDatabaseInstall {
namespace {

using Reason = Failure::Reason;

// The return after the switch serves only a value outside the enumerators. Without a default case,
// compilers can warn when a new enumerator is left out here.
std::string_view describe(Gzip::Failure failure) {
    switch (failure) {
        case Gzip::Failure::notGzip: return "the download is not gzip";
        case Gzip::Failure::corrupt: return "the gzip download is corrupt";
        case Gzip::Failure::tooLarge: return "the database unpacks to more than the limit";
    }
    return "the gzip download does not unpack";
}

// A system error code means the file could not be opened; the other alternative means its contents
// could not be read as a database. The two get different reasons.
Failure openingFailure(const MMDBReader::OpenError& error, const std::filesystem::path& file) {
    if (const auto* code = std::get_if<std::error_code>(&error)) {
        return {Reason::fileSystem, fmt::format("cannot open {}: {}", file.string(), code->message())};
    }
    return {Reason::unreadable, fmt::format("{} is not readable: {}", file.string(),
                                            tolva::describe(std::get<MMDBReader::ReadError>(error)))};
}

// The overload with an error code does not throw for a file system error, so a failed deletion
// cannot displace the failure being reported.
void removeQuietly(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

}  // namespace

// An error means the look-up itself failed; false means it worked but the type, the entry or the
// answer does not fit.
std::expected<bool, MMDBReader::ReadError> proves(const MMDBReader& reader, std::string_view kind) {
    // `kind` may stand anywhere in the type name, but its case must match.
    if (reader.databaseType().find(kind) == std::string::npos) return false;
    const auto address = IPAddress::parse(proofAddress);
    if (!address) return false;
    const auto value = reader.value(*address);
    if (!value) return std::unexpected(value.error());
    if (!*value) return false;
    if (kind == "City") {
        const auto* country = (*value)->field("country");
        const auto* code = country ? country->field("iso_code") : nullptr;
        const auto* text = code ? code->asString() : nullptr;
        return text && *text == proofCountry;
    }
    const auto* number = (*value)->field("autonomous_system_number");
    const auto asn = number ? number->doubleValue() : std::nullopt;
    // An empty optional compares unequal to the number, so a missing or non-numeric field fails
    // the proof too.
    return asn == proofASN;
}

std::expected<std::shared_ptr<const MMDBReader>, Failure> install(std::span<const std::uint8_t> gzipped,
                                                                  const std::filesystem::path& folder,
                                                                  std::string_view fileName, std::string_view kind) {
    const auto unpacked = Gzip::decompress(gzipped, maxDatabaseBytes);
    if (!unpacked) return std::unexpected(Failure{Reason::damaged, std::string(describe(unpacked.error()))});

    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return std::unexpected(
            Failure{Reason::fileSystem, fmt::format("cannot make {}: {}", folder.string(), error.message())});
    }
    // Both names lie in the same folder, which keeps the rename below within one directory, where
    // it can replace the old file in one step.
    const auto download = folder / (std::string(fileName) + ".download");
    const auto installed = folder / (std::string(fileName) + ".mmdb");
    if (auto written = platform::AtomicFile::write(download, *unpacked); !written) {
        return std::unexpected(Failure{
            Reason::fileSystem, fmt::format("cannot write {}: {}", download.string(), written.error().message())});
    }

    // From here on every failure takes the tested file with it.
    auto failing = [&](Failure failure) {
        removeQuietly(download);
        return std::unexpected(std::move(failure));
    };
    {
        // The enclosing block ends this reader's life before the rename, since some platforms
        // refuse to rename a file that is still open.
        const auto tested = MMDBReader::open(download);
        if (!tested) return failing(openingFailure(tested.error(), download));
        const auto proof = proves(*tested, kind);
        if (!proof) {
            return failing({Reason::unreadable, fmt::format("the test look-up in {} failed: {}", download.string(),
                                                            tolva::describe(proof.error()))});
        }
        if (!*proof) {
            return failing({Reason::invalidDatabase, fmt::format("{} is not a {} database that knows {}",
                                                                 download.string(), kind, proofAddress)});
        }
    }
    // A rename takes the installed name in one step; readers of the file it replaces keep theirs.
    std::filesystem::rename(download, installed, error);
    if (error) {
        return failing({Reason::fileSystem, fmt::format("cannot install {}: {}", installed.string(), error.message())});
    }
    // The tested reader is gone, so the file is opened again under its final name. A failure here
    // does not go through `failing`, because the rename has already used up the temporary name.
    auto reader = MMDBReader::open(installed);
    if (!reader) return std::unexpected(openingFailure(reader.error(), installed));
    return std::make_shared<const MMDBReader>(std::move(*reader));
}

}  // namespace tolva::GeoDatabaseInstall
