/*
 * Picks one database file out of the copies that exist on disk. Paths are collected first, in
 * order of preference, and their metadata is read afterwards, so the order of the list is what
 * settles a tie.
 */
#include "shell/GeoDatabaseChoice.h"

#include <string>
#include <system_error>
#include <vector>

#include "geo/MMDBReader.h"

namespace sentora::GeoDatabaseChoice {
namespace {

double buildEpoch(const std::filesystem::path& file) {
    auto reader = tolva::MMDBReader::open(file);
    if (!reader) return 0;
    return reader->buildEpoch().value_or(0);
}

}  // namespace

std::optional<std::filesystem::path> newest(std::span<const std::string_view> names,
                                            const GeoDatabaseFolders& folders) {
    std::vector<std::filesystem::path> candidates;
    auto addFrom = [&](const std::filesystem::path& folder) {
        for (auto name : names) {
            auto file = folder / (std::string(name) + ".mmdb");
            std::error_code error;
            // With the error_code overload a folder that cannot be read counts as holding no such
            // file instead of throwing.
            if (std::filesystem::is_regular_file(file, error)) candidates.push_back(std::move(file));
        }
    };
    addFrom(folders.bundled);
    std::error_code error;
    if (folders.updated && std::filesystem::is_directory(*folders.updated, error)) addFrom(*folders.updated);
    if (candidates.empty()) return std::nullopt;

    auto best = candidates.front();
    double bestEpoch = buildEpoch(best);
    for (std::size_t index = 1; index < candidates.size(); ++index) {
        const double epoch = buildEpoch(candidates[index]);
        // Has to stay strictly greater: epochs 100, 100, 200 pick the third copy, but 100, 100
        // keep the first.
        if (epoch > bestEpoch) {
            best = candidates[index];
            bestEpoch = epoch;
        }
    }
    return best;
}

}  // namespace sentora::GeoDatabaseChoice
