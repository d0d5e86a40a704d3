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
// addresses with the user's home. What each database record gives is remembered per record, and
// for each address text, misses included, the records it led to: many addresses share one record
// (a city, a network owner), and reading a record costs more than walking the tree to it.
// Look-ups run outside the lock, so a slow one blocks neither other look-ups nor a change of
// home or databases; a replaced reader lives on until the last look-up using it ends.
class MMDBGeoResolver final : public GeoResolver {
public:
    using Reader = std::shared_ptr<const MMDBReader>;
    using Answer = std::optional<GeoResult>;

    // The cache, and each database's remembered records, are emptied before a store whenever
    // they hold more entries than this.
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
    // The city database's kind as its metadata names it ("GeoLite2-City", "DBIP-City-Lite"…).
    std::optional<std::string> cityDatabaseType() const;

private:
    friend class MMDBGeoResolverTestPeer;

    // A reader and what its records gave, by the record's position; the records are touched
    // only under the resolver's lock. A replaced database takes its records with it.
    struct Database {
        explicit Database(Reader opened) : reader(std::move(opened)) {}
        const Reader reader;
        RememberedAnswers<std::uint64_t> records;
    };
    using Source = std::shared_ptr<Database>;

    // The answer the records at `positions` give, from what the databases remember of them;
    // nothing when one of them was forgotten. Under the lock.
    std::optional<Answer> rememberedAnswer(const RecordPositions& positions) const;

    Source city_;
    Source asn_;
    mutable std::mutex lock_;
    mutable RememberedAnswers<std::string, RecordPositions> cache_;
    GeoResult home_;
};

}  // namespace tolva
