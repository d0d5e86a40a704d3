/*
 * Reads and replaces cached files under one folder. The static readers take any path and report
 * failure as an empty optional, while replace() returns a message that begins with the path
 * concerned.
 */
#include "system/DownloadFolder.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "AtomicFile.h"
#include "UserFolders.h"
#include "foundation/Unicode.h"

namespace sentora {

std::optional<std::filesystem::path> DownloadFolder::standardFolder(std::string_view area) {
    auto caches = tolva::platform::UserFolders::current().caches();
    if (!caches) return std::nullopt;
    return *caches / "Sentora" / std::string(area);
}

std::optional<std::string> DownloadFolder::readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The stream state is checked after reading, so a read that breaks off is not taken for a
    // shorter file.
    if (in.bad() || !tolva::unicode::isValidUTF8(text)) return std::nullopt;
    return text;
}

std::optional<tolva::Date> DownloadFolder::modified(const std::filesystem::path& file) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    // The file clock may count from another epoch than the system clock, so the time is converted
    // before it becomes seconds since 1970.
    const auto system = std::chrono::file_clock::to_sys(written);
    return tolva::Date{std::chrono::duration<double>(system.time_since_epoch()).count()};
}

std::expected<void, std::string> DownloadFolder::replace(const std::filesystem::path& file,
                                                         std::span<const std::uint8_t> body) const {
    std::error_code error;
    // Succeeds when the folder already exists. Only folder_ is created, so `file` should be a path
    // from file().
    std::filesystem::create_directories(folder_, error);
    if (error) return std::unexpected(folder_.string() + ": " + error.message());
    // Mode 0600 lets only the owner read and write the file.
    if (auto written = tolva::platform::AtomicFile::write(file, body, 0600); !written) {
        return std::unexpected(file.string() + ": " + written.error().message());
    }
    return {};
}

}  // namespace sentora
