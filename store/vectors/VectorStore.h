#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/Date.h"
#include "foundation/RawValue.h"
#include "sqlite/DatabaseError.h"

namespace tolva {

class TolvaDatabase;

// One collection of embedded items (key, text, opaque payload, float vector) in the database
// file, searchable by cosine distance through a sqlite-vec `vec0` table. A collection is bound
// to one dimension: an upsert through a store of another dimension drops the collection and
// starts it again empty; until then such a store sees an empty collection.
//
// A store is a cheap value; several may exist for one collection.
struct VectorStore {
    enum class Collection { decisions, knowledge, hosts, preferences };

    struct Hit {
        std::string key;
        std::string text;
        std::vector<std::uint8_t> payload;
        float similarity = 0;  // 1 - cosine distance

        friend bool operator==(const Hit&, const Hit&) = default;
    };

    struct Item {
        std::string key;
        std::string text;
        std::vector<std::uint8_t> payload;
        Date createdAt;

        friend bool operator==(const Item&, const Item&) = default;
    };

    // Why an upsert failed: a vector whose length is not the store's dimension, or the
    // database's own failure.
    class Failure {
    public:
        struct Dimension {
            std::int64_t expected = 0;
            std::int64_t got = 0;
            friend bool operator==(const Dimension&, const Dimension&) = default;
        };
        enum class Kind { dimension, database };

        static Failure dimension(std::int64_t expected, std::int64_t got) { return Failure(Dimension{expected, got}); }
        static Failure database(DatabaseError error) { return Failure(std::move(error)); }

        Kind kind() const { return static_cast<Kind>(case_.index()); }
        const Dimension* dimensionMismatch() const { return std::get_if<Dimension>(&case_); }
        const DatabaseError* databaseError() const { return std::get_if<DatabaseError>(&case_); }

        friend bool operator==(const Failure&, const Failure&) = default;

    private:
        explicit Failure(Dimension mismatch) : case_(std::in_place_type<Dimension>, mismatch) {}
        explicit Failure(DatabaseError error) : case_(std::in_place_type<DatabaseError>, std::move(error)) {}
        std::variant<Dimension, DatabaseError> case_;
    };

    // An item with its vector, for `replaceAll`.
    struct Entry {
        std::string key;
        std::string text;
        std::vector<std::uint8_t> payload;
        std::vector<float> vector;
        Date createdAt;
    };

    std::shared_ptr<TolvaDatabase> db;
    Collection collection = Collection::decisions;
    std::int64_t dimension = 0;

    // The dimension the collection's tables were made with, whatever this store's own.
    std::expected<std::optional<std::int64_t>, DatabaseError> storedDimension() const;
    // Whether the collection has tables of this store's dimension.
    std::expected<bool, DatabaseError> isReady() const;

    // Inserts the item, or replaces the text, payload, date and vector of the item with `key`.
    std::expected<void, Failure> upsert(std::string_view key, std::string_view text,
                                        std::span<const std::uint8_t> payload, std::span<const float> vector,
                                        Date createdAt) const;
    // Makes the collection hold exactly `entries`, at this store's dimension, in one write: readers
    // see the old collection until the new one is whole, and a failure leaves the old one as it was.
    std::expected<void, Failure> replaceAll(std::span<const Entry> entries) const;
    // Removes the item with `key`; nothing happens when there is none.
    std::expected<void, DatabaseError> deleteItem(std::string_view key) const;
    // Removes every item, keeping the tables and their dimension.
    std::expected<void, DatabaseError> clear() const;
    std::expected<std::int64_t, DatabaseError> count() const;
    // The k items nearest to `query`, nearest first; empty for a query of the wrong length or k < 1.
    std::expected<std::vector<Hit>, DatabaseError> search(std::span<const float> query, std::int64_t k) const;
    // Every item, newest first.
    std::expected<std::vector<Item>, DatabaseError> recent() const;
};

template <>
inline constexpr auto enumCases<VectorStore::Collection> = std::to_array<EnumCase<VectorStore::Collection>>({
    {VectorStore::Collection::decisions, "decisions"},
    {VectorStore::Collection::knowledge, "knowledge"},
    {VectorStore::Collection::hosts, "hosts"},
    {VectorStore::Collection::preferences, "preferences"},
});

}  // namespace tolva
