/*
 * Keeps the configuration as JSON in file_ and calls done before load or save returns, so a caller
 * must be ready for its completion to run inside the call.
 */
#include "link/FileFilterConfigurationStore.h"

#include <fstream>
#include <iterator>

#include "AtomicFile.h"
#include "foundation/Localization.h"
#include "json/JSON.h"

namespace sentora {

void FileFilterConfigurationStore::load(Loaded done) {
    std::error_code error;
    // Only a file known to be absent gives the installed configuration. If the check itself fails,
    // error is set and the read below goes ahead, so an existing but unreachable file is not
    // mistaken for a missing one.
    if (!std::filesystem::exists(file_, error) && !error) return done(tolva::ContentFilterConfiguration::installed());
    std::ifstream in(file_, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto configuration =
        in.bad() || !in.is_open() ? std::nullopt : tolva::JSON::decode<tolva::ContentFilterConfiguration>(bytes);
    if (!configuration) {
        return done(
            std::unexpected(tolva::localizedFormat("The filter configuration in %@ can't be read.", {file_.string()})));
    }
    done(std::move(*configuration));
}

void FileFilterConfigurationStore::save(tolva::ContentFilterConfiguration configuration, Saved done) {
    if (auto written = tolva::platform::AtomicFile::write(file_, tolva::JSON::encode(configuration)); !written) {
        return done(std::unexpected(tolva::localizedFormat("The filter configuration can't be saved in %@: %@",
                                                           {file_.string(), written.error().message()})));
    }
    done({});
}

}  // namespace sentora
