#include <lz4frame.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ControlFile.h"
#include "DebianVersion.h"
#include "FuzzTarget.h"

namespace {

namespace fs = std::filesystem;
using Stanzas = std::vector<std::vector<std::string>>;

constexpr std::array<std::string_view, 3> fields = {"Package", "Version", "Status"};

// A folder of this process's own for the files the reader opens (it reads only files), made by
// the process that fuzzes: a fork server's children each make and remove their own.
const fs::path& folder() {
    static const fs::path made = [] {
        std::string pattern = (fs::temp_directory_path() / "tolva-fuzz-control-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::atexit([] { fs::remove_all(folder()); });
        return fs::path(pattern);
    }();
    return made;
}

void write(const fs::path& file, std::span<const std::uint8_t> bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> gzipped(std::span<const std::uint8_t> bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<std::uint8_t> out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::vector<std::uint8_t> lz4Framed(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out(LZ4F_compressFrameBound(bytes.size(), nullptr));
    const auto written = LZ4F_compressFrame(out.data(), out.size(), bytes.data(), bytes.size(), nullptr);
    out.resize(LZ4F_isError(written) ? 0 : written);
    return out;
}

// The stanzas of the file as the reader hands them over; nothing when it fails.
std::optional<Stanzas> stanzasOf(const fs::path& file) {
    Stanzas stanzas;
    const bool read = tolva::platform::readControlFile(file, fields, [&](std::span<const std::string> values) {
        tolva::fuzz::require(values.size() == fields.size(), "a stanza has a value for every field");
        for (const auto& value : values) {
            tolva::fuzz::require(value.find('\n') == std::string::npos, "a value is one line");
        }
        stanzas.emplace_back(values.begin(), values.end());
    });
    if (!read) return std::nullopt;
    return stanzas;
}

int sign(int order) { return (order > 0) - (order < 0); }

}  // namespace

// A dpkg status file or an apt package list, as mirrors publish them. The same text reads alike
// stored plain, gzip- or lz4-compressed; the input itself is tried as a compressed list too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto input = fuzz::bytes(data, size);
    const fs::path plain = folder() / "status", gz = folder() / "Packages.gz", lz4 = folder() / "Packages.lz4";

    write(plain, input);
    const auto stanzas = stanzasOf(plain);
    fuzz::require(stanzas.has_value(), "a plain file reads to its end");
    write(gz, gzipped(input));
    fuzz::require(stanzasOf(gz) == stanzas, "a gzip list reads as the plain one");
    write(lz4, lz4Framed(input));
    fuzz::require(stanzasOf(lz4) == stanzas, "an lz4 list reads as the plain one");

    write(gz, input);
    (void)stanzasOf(gz);
    write(lz4, input);
    (void)stanzasOf(lz4);

    // Versions order as dpkg orders them: each equals itself, and two order one way.
    for (std::size_t i = 0; i < stanzas->size() && i < 64; ++i) {
        const auto& version = (*stanzas)[i][1];
        const auto& next = (*stanzas)[(i + 1) % stanzas->size()][1];
        fuzz::require(platform::compareDebianVersions(version, version) == 0, "a version equals itself");
        fuzz::require(sign(platform::compareDebianVersions(version, next)) ==
                          -sign(platform::compareDebianVersions(next, version)),
                      "two versions order one way");
    }
    return 0;
}
