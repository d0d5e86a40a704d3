#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "geo/GeoResolver.h"
#include "geo/MMDBReader.h"
#include "geo/RememberedAnswers.h"

namespace tolva {

// Places addresses with a city database and a network-owner (ASN) database, and answers private
// addresses with the user's home. Answers, misses included, are remembered per address text.
// Look-ups run outside the lock, so a slow one blocks neither other look-ups nor a change of
// home or databases; a replaced reader lives on until the last look-up using it ends.
class MMDBGeoResolver final : public GeoResolver {
public:
    using Reader = std::shared_ptr<const MMDBReader>;

    // The cache is emptied before a store whenever it holds more entries than this.
    static constexpr std::size_t cacheLimit = 50'000;

    MMDBGeoResolver(Reader city, Reader asn, GeoResult home);
    // Opens each database that is given; one that is missing or unreadable is left out, silently.
    static std::unique_ptr<MMDBGeoResolver> open(const std::optional<std::filesystem::path>& city,
                                                 const std::optional<std::filesystem::path>& asn, GeoResult home);

    // GeoResolver
    std::optional<GeoResult> resolve(std::string_view address) const override;
    Coord homeCoord() const override;

    GeoResult home() const;
    // Private addresses are never remembered, so their next answer already has the new home.
    void setHome(GeoResult home);
    // Installs each reader given (a null one keeps the current) and forgets every answer.
    void replaceDatabases(Reader city, Reader asn);
    bool hasCityDatabase() const;
    bool hasASNDatabase() const;
    std::optional<double> cityBuildEpoch() const;
    std::optional<double> asnBuildEpoch() const;

private:
    friend class MMDBGeoResolverTestPeer;

    Reader reader_;
    Reader asnReader_;
    mutable std::mutex lock_;
    mutable RememberedAnswers cache_;
    GeoResult home_;
};

}  // namespace tolva
