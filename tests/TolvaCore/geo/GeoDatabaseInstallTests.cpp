/*
 * Installs gzipped database fixtures into a temporary folder and checks both the returned reader
 * and the files left on disk. A successful install leaves the unpacked database under its final
 * name and no download file. A failed one reports a reason and leaves an earlier database byte for
 * byte as it was. The last test keeps a reader open across a replacement and compares the new
 * file's answers with those of the mmdblookup program, which must be on the path for that test to
 * pass.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "geo/GeoDatabaseInstall.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Reason = GeoDatabaseInstall::Failure::Reason;

// Stream buffer iterators take the bytes raw, without skipping white space. A file that cannot be
// opened gives an empty result, not an error.
Bytes readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A database of the update fixtures as the server delivers it, gzipped.
Bytes delivered(const std::string& name) { return readFile(fs::path(TOLVA_GEO_UPDATE_MMDB) / (name + ".mmdb.gz")); }

// The address must parse, since the result is dereferenced unchecked. A failed lookup and an
// absent record both give "(none)", while a record without a textual country code gives "(no
// code)", so a failed comparison shows which of them happened.
std::string countryOf(const MMDBReader& reader, std::string_view address) {
    const auto value = reader.value(*IPAddress::parse(address));
    if (!value || !*value) return "(none)";
    const auto* country = (*value)->field("country");
    const auto* code = country ? country->field("iso_code") : nullptr;
    return code && code->asString() ? *code->asString() : "(no code)";
}

// What mmdblookup, the reference reader, finds as the country code of `address` in `file`.
std::string referenceCountryOf(const fs::path& file, std::string_view address) {
    // Sending the error stream into the pipe makes a missing program or a failed lookup show up as
    // text in the comparison. The single quotes keep spaces in the path from splitting the
    // argument.
    const std::string command =
        "mmdblookup --file '" + file.string() + "' --ip '" + std::string(address) + "' country iso_code 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "(mmdblookup did not start)";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    ::pclose(pipe);
    // Takes what stands between the first two quotes: with quotes at 3 and 6, substr(4, 2) gives
    // the two letters of the code. Without any quote, open + 1 wraps to 0, the second search finds
    // nothing either, and the whole output is returned.
    const auto open = output.find('"');
    const auto close = output.find('"', open + 1);
    return open == std::string::npos || close == std::string::npos ? output : output.substr(open + 1, close - open - 1);
}

// GoogleTest builds a new fixture object for each test, so no test sees the files of another.
class GeoDatabaseInstallTest : public ::testing::Test {
protected:
    // These two names must match the ones install uses, or the checks that a download file is gone
    // would pass without testing anything.
    fs::path installed(std::string_view name) const { return folder_ / (std::string(name) + ".mmdb"); }
    fs::path download(std::string_view name) const { return folder_ / (std::string(name) + ".download"); }

    testing::TemporaryFolder folder_;
};

TEST_F(GeoDatabaseInstallTest, InstallsADatabaseThatProvesItselfAndMakesTheFolder) {
    // This subfolder does not exist yet, so the first install has to make it and the second has to
    // accept it as it is.
    const auto folder = folder_.path() / "Sentora";
    for (const auto& [fixture, name, kind] :
         {std::tuple{"City-new", "dbip-city-lite", "City"}, std::tuple{"ASN-new", "dbip-asn-lite", "ASN"}}) {
        const auto reader = GeoDatabaseInstall::install(delivered(fixture), folder, name, kind);
        ASSERT_TRUE(reader) << fixture << ": " << reader.error().description;
        EXPECT_EQ((*reader)->databaseType(), kind == std::string_view("City") ? "Test-City" : "Test-ASN");
        // The installed file is the unpacked database, compared with the fixture kept beside the
        // gzipped one.
        EXPECT_EQ(readFile(folder / (std::string(name) + ".mmdb")),
                  readFile(fs::path(TOLVA_GEO_UPDATE_MMDB) / (std::string(fixture) + ".mmdb")));
        EXPECT_FALSE(fs::exists(folder / (std::string(name) + ".download")));
    }
}

TEST_F(GeoDatabaseInstallTest, ADatabaseThatFailsItsProofIsDeletedAndTheInstalledOneStays) {
    const struct {
        const char* fixture;
        const char* kind;
        Reason reason;
    } cases[] = {
        {"City-not-US", "City", Reason::invalidDatabase},      // 8.8.8.8 is not in the US
        {"City-no-country", "City", Reason::invalidDatabase},  // no country at all
        {"Country-type", "City", Reason::invalidDatabase},     // its type does not name a city database
        {"City-new", "ASN", Reason::invalidDatabase},          // a city database offered as network owners
        {"ASN-wrong", "ASN", Reason::invalidDatabase},         // 8.8.8.8 owned by another network
        {"ASN-text", "ASN", Reason::invalidDatabase},          // the number written as text
    };
    const Bytes old = readFile(fs::path(TOLVA_GEO_UPDATE_MMDB) / "City-old.mmdb");
    for (const auto& c : cases) {
        // The stream is a temporary that closes at the end of this statement, so the old database
        // is fully on disk before install runs. Writing it anew for each case keeps one case from
        // affecting the next.
        std::ofstream(installed("db"), std::ios::binary).write(reinterpret_cast<const char*>(old.data()), old.size());
        const auto reader = GeoDatabaseInstall::install(delivered(c.fixture), folder_.path(), "db", c.kind);
        ASSERT_FALSE(reader) << c.fixture;
        EXPECT_EQ(reader.error().reason, c.reason) << c.fixture;
        EXPECT_FALSE(fs::exists(download("db"))) << c.fixture;
        EXPECT_EQ(readFile(installed("db")), old) << c.fixture;
    }
}

TEST_F(GeoDatabaseInstallTest, WhatDoesNotUnpackOrReadIsRefusedAndLeavesNothing) {
    const Bytes plain = readFile(fs::path(TOLVA_GEO_UPDATE_MMDB) / "City-new.mmdb");
    // A sound gzip member of bytes that are no database.
    const Bytes notADatabase = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x2b, 0x49,
                                0x2d, 0x2e, 0x01, 0x00, 0x0c, 0x7e, 0x7f, 0xd8, 0x04, 0x00, 0x00, 0x00};
    Bytes cut = delivered("City-new");
    // The last byte belongs to the gzip trailer, so the compressed data is whole and just the
    // closing check values are incomplete. That alone must count as damage.
    cut.resize(cut.size() - 1);
    const std::pair<Bytes, Reason> cases[] = {
        {plain, Reason::damaged}, {cut, Reason::damaged}, {notADatabase, Reason::unreadable}};
    for (const auto& [bytes, reason] : cases) {
        const auto reader = GeoDatabaseInstall::install(bytes, folder_.path(), "db", "City");
        ASSERT_FALSE(reader);
        EXPECT_EQ(reader.error().reason, reason) << reader.error().description;
        // An empty folder rules out leftovers under any name, not just the download and the final
        // one.
        EXPECT_TRUE(fs::is_empty(folder_.path()));
    }
}

TEST_F(GeoDatabaseInstallTest, AFolderThatCannotBeMadeIsAFileSystemFailure) {
    // A regular file already has the folder's name, so no directory can be made there. The
    // temporary stream closes before install is called.
    std::ofstream(folder_ / "taken") << "a file where the folder should be";
    const auto reader = GeoDatabaseInstall::install(delivered("City-new"), folder_ / "taken", "db", "City");
    ASSERT_FALSE(reader);
    EXPECT_EQ(reader.error().reason, Reason::fileSystem);
}

TEST_F(GeoDatabaseInstallTest, AReaderOfTheReplacedFileKeepsAnsweringFromIt) {
    ASSERT_TRUE(GeoDatabaseInstall::install(delivered("City-old"), folder_.path(), "db", "City"));
    // Opened separately from the reader that install returned, and before the replacement, so it
    // stands for a user of the old file. Overwriting that file in place could change or break its
    // answers.
    const auto old = MMDBReader::open(installed("db"));
    ASSERT_TRUE(old);
    ASSERT_EQ(countryOf(*old, "1.1.1.1"), "AU");

    const auto fresh = GeoDatabaseInstall::install(delivered("City-new"), folder_.path(), "db", "City");
    ASSERT_TRUE(fresh) << fresh.error().description;
    EXPECT_EQ(countryOf(*old, "1.1.1.1"), "AU");
    EXPECT_EQ(countryOf(**fresh, "1.1.1.1"), "NZ");
    // The new reader's answers are compared with what mmdblookup reads from the installed path,
    // which shows that reader and file hold the same database.
    for (const auto* address : {"1.1.1.1", "8.8.8.8"}) {
        EXPECT_EQ(countryOf(**fresh, address), referenceCountryOf(installed("db"), address)) << address;
    }
}

}  // namespace
}  // namespace tolva
