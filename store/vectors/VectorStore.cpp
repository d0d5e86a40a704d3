/*
 * Stores each collection in two tables, an ordinary one for the items and a vec0 one for their
 * vectors, paired by using the item's id as the vector's rowid. A third table, vec_meta, records
 * the dimension each collection was made with. Searches, listings, counts and deletions first
 * compare that record with the store's dimension through ready() and treat a mismatch as an empty
 * collection, while upsert and replaceAll create or rebuild the tables. Each operation does its
 * database work inside a single read or write of the pool, so the two tables are changed together.
 */
#include "vectors/VectorStore.h"

#include <cstring>

#include "database/TolvaDatabase.h"
#include "foundation/Try.h"
#include "sqlite/Connection.h"

namespace tolva {
namespace {

// Table names come only from the collection's fixed text, never from outside input.
std::string itemTable(VectorStore::Collection collection) { return "mem_" + std::string(rawValue(collection)); }
// Shares its suffix with the item table: the hosts collection uses mem_hosts and vec_hosts.
std::string vectorTable(VectorStore::Collection collection) { return "vec_" + std::string(rawValue(collection)); }

// The vector as sqlite-vec reads it: 32-bit floats in the machine's (little-endian) byte order.
std::vector<std::uint8_t> vectorBlob(std::span<const float> vector) {
    std::vector<std::uint8_t> bytes(vector.size_bytes());
    // memcpy must not be given a null pointer even for zero bytes, and an empty span may have one.
    // Three floats copy 12 bytes.
    if (!bytes.empty()) std::memcpy(bytes.data(), vector.data(), bytes.size());
    return bytes;
}

// Gives nothing both when vec_meta does not exist and when it has no row for the collection. The
// table is looked up in sqlite_master first, because preparing a SELECT on a missing table is an
// error, and a file without vectors should read as empty.
std::expected<std::optional<std::int64_t>, DatabaseError> recordedDimension(Connection& connection,
                                                                            VectorStore::Collection collection) {
    auto exists =
        TOLVA_TRY(connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'vec_meta'"));
    if (!TOLVA_TRY(exists.step())) return std::nullopt;
    auto query = TOLVA_TRY(connection.prepare("SELECT dimension FROM vec_meta WHERE collection = ?"));
    query.bindText(1, rawValue(collection));
    return query.firstRow([](const Statement& row) { return row.int64(0); });
}

// Compares an optional with a number, so a collection without a record is unequal to every
// dimension. A record of 384 against a store of 768 gives false in the same way, and callers need
// not tell the two apart.
std::expected<bool, DatabaseError> ready(Connection& connection, const VectorStore& store) {
    return TOLVA_TRY(recordedDimension(connection, store.collection)) == store.dimension;
}

// Makes the collection's tables anew, empty, for the store's dimension.
std::expected<void, DatabaseError> recreateTables(Connection& connection, const VectorStore& store) {
    // Repeated here because replaceAll comes straight to this function, without passing through
    // createTables.
    TOLVA_TRY(connection.execute(
        "CREATE TABLE IF NOT EXISTS vec_meta (collection TEXT PRIMARY KEY, dimension INTEGER NOT NULL)"));
    const std::string items = itemTable(store.collection);
    const std::string vectors = vectorTable(store.collection);
    // Both tables are dropped together, since a vector left without its item, or with a reused id,
    // would break the pairing. The vector length is part of the vec0 declaration, for example
    // float[3] for dimension 3, so another dimension needs a new table.
    const std::string sql =
        "DROP TABLE IF EXISTS " + vectors + ";DROP TABLE IF EXISTS " + items + ";CREATE TABLE " + items +
        " (id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, text TEXT NOT NULL, payload BLOB NOT NULL, "
        "created_at REAL NOT NULL);CREATE VIRTUAL TABLE " +
        vectors + " USING vec0(embedding float[" + std::to_string(store.dimension) + "] distance_metric=cosine)";
    TOLVA_TRY(connection.execute(sql));
    // REPLACE overwrites the row of an earlier dimension, as the collection's name is the primary
    // key.
    auto record =
        TOLVA_TRY(connection.prepare("INSERT OR REPLACE INTO vec_meta (collection, dimension) VALUES (?, ?)"));
    record.bindText(1, rawValue(store.collection)).bindInt64(2, store.dimension);
    return record.run();
}

// Makes the collection's tables for the store's dimension unless they exist with it; a
// collection of another dimension loses all its items.
std::expected<void, DatabaseError> createTables(Connection& connection, const VectorStore& store) {
    TOLVA_TRY(connection.execute(
        "CREATE TABLE IF NOT EXISTS vec_meta (collection TEXT PRIMARY KEY, dimension INTEGER NOT NULL)"));
    // The usual way out of an upsert: the tables already fit and their rows stay untouched.
    if (TOLVA_TRY(ready(connection, store))) return {};
    return recreateTables(connection, store);
}

// Inserts an item that is not in the collection yet.
std::expected<void, DatabaseError> insertItem(Connection& connection, const VectorStore& store, std::string_view key,
                                              std::string_view text, std::span<const std::uint8_t> payload,
                                              std::span<const float> vector, Date createdAt) {
    // The UNIQUE constraint on key turns a second insert of the same key into an error. That is
    // why upsert looks the key up first, and why two entries with one key make replaceAll fail as
    // a whole.
    auto insert = TOLVA_TRY(connection.prepare("INSERT INTO " + itemTable(store.collection) +
                                               " (key, text, payload, created_at) VALUES (?, ?, ?, ?)"));
    insert.bindText(1, key).bindText(2, text).bindBlob(3, payload).bindDouble(4, createdAt.secondsSince1970);
    TOLVA_TRY(insert.run());
    auto insertVector = TOLVA_TRY(
        connection.prepare("INSERT INTO " + vectorTable(store.collection) + " (rowid, embedding) VALUES (?, ?)"));
    // The id column is an INTEGER PRIMARY KEY and so is the rowid, which makes the last inserted
    // rowid the new item's id. It has to be read before any other insert on this connection.
    insertVector.bindInt64(1, connection.lastInsertRowID()).bindBlob(2, vectorBlob(vector));
    return insertVector.run();
}

// The row id of the item with `key`, when there is one.
std::expected<std::optional<std::int64_t>, DatabaseError> itemID(Connection& connection, const VectorStore& store,
                                                                 std::string_view key) {
    auto query = TOLVA_TRY(connection.prepare("SELECT id FROM " + itemTable(store.collection) + " WHERE key = ?"));
    query.bindText(1, key);
    return query.firstRow([](const Statement& row) { return row.int64(0); });
}

// Expects `sql` to have one parameter, the id; it serves the deletions from both tables.
std::expected<void, DatabaseError> runWithID(Connection& connection, const std::string& sql, std::int64_t id) {
    auto statement = TOLVA_TRY(connection.prepare(sql));
    statement.bindInt64(1, id);
    return statement.run();
}

}  // namespace

// Does not go through ready(), so a store of dimension 768 can still learn that the collection was
// made with 384.
std::expected<std::optional<std::int64_t>, DatabaseError> VectorStore::storedDimension() const {
    return db->pool().read([&](Connection& connection) { return recordedDimension(connection, collection); });
}

std::expected<bool, DatabaseError> VectorStore::isReady() const {
    return db->pool().read([&](Connection& connection) { return ready(connection, *this); });
}

std::expected<void, VectorStore::Failure> VectorStore::upsert(std::string_view key, std::string_view text,
                                                              std::span<const std::uint8_t> payload,
                                                              std::span<const float> vector, Date createdAt) const {
    const auto length = static_cast<std::int64_t>(vector.size());
    // Tested before the write begins, because createTables could otherwise empty a collection of
    // another dimension for an item that cannot be stored. A vector of 4 in a store of 3 reports
    // expected 3, got 4.
    if (length != dimension) return std::unexpected(Failure::dimension(dimension, length));
    auto written = db->pool().write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        TOLVA_TRY(createTables(connection, *this));
        const std::string items = itemTable(collection);
        const std::string vectors = vectorTable(collection);
        // Must follow createTables: the item table may not exist before it, and after a rebuild
        // the key is no longer found, so the item is inserted as new.
        const auto existing = TOLVA_TRY(itemID(connection, *this, key));
        if (!existing) return insertItem(connection, *this, key, text, payload, vector, createdAt);
        const std::int64_t id = *existing;
        auto update = TOLVA_TRY(
            connection.prepare("UPDATE " + items + " SET text = ?, payload = ?, created_at = ? WHERE id = ?"));
        update.bindText(1, text).bindBlob(2, payload).bindDouble(3, createdAt.secondsSince1970).bindInt64(4, id);
        TOLVA_TRY(update.run());
        // The item keeps its id, so the new vector goes in under the same rowid. The old one has
        // to be deleted first, or the two would collide.
        TOLVA_TRY(runWithID(connection, "DELETE FROM " + vectors + " WHERE rowid = ?", id));
        auto insertVector =
            TOLVA_TRY(connection.prepare("INSERT INTO " + vectors + " (rowid, embedding) VALUES (?, ?)"));
        insertVector.bindInt64(1, id).bindBlob(2, vectorBlob(vector));
        return insertVector.run();
    });
    if (!written) return std::unexpected(Failure::database(std::move(written.error())));
    return {};
}

std::expected<void, VectorStore::Failure> VectorStore::replaceAll(std::span<const Entry> entries) const {
    // Every length is checked before anything is dropped, so one wrong vector refuses the whole
    // list. An empty list passes and leaves the collection empty.
    for (const Entry& entry : entries) {
        const auto length = static_cast<std::int64_t>(entry.vector.size());
        if (length != dimension) return std::unexpected(Failure::dimension(dimension, length));
    }
    auto written = db->pool().write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        // Rebuilds even when the dimension already fits, which is what removes items absent from
        // `entries`.
        TOLVA_TRY(recreateTables(connection, *this));
        for (const Entry& entry : entries) {
            TOLVA_TRY(
                insertItem(connection, *this, entry.key, entry.text, entry.payload, entry.vector, entry.createdAt));
        }
        return {};
    });
    if (!written) return std::unexpected(Failure::database(std::move(written.error())));
    return {};
}

std::expected<void, DatabaseError> VectorStore::deleteItem(std::string_view key) const {
    return db->pool().write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        // Also keeps the statements below from naming tables that were never made.
        if (!TOLVA_TRY(ready(connection, *this))) return {};
        // The vector table has no key column, so the id must be found before the item row is gone.
        const auto id = TOLVA_TRY(itemID(connection, *this, key));
        if (!id) return {};
        TOLVA_TRY(runWithID(connection, "DELETE FROM " + vectorTable(collection) + " WHERE rowid = ?", *id));
        return runWithID(connection, "DELETE FROM " + itemTable(collection) + " WHERE id = ?", *id);
    });
}

std::expected<void, DatabaseError> VectorStore::clear() const {
    return db->pool().write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        if (!TOLVA_TRY(ready(connection, *this))) return {};
        // The vec_meta row stays, so the collection is still ready afterwards and counts as 0
        // items.
        return connection.execute("DELETE FROM " + vectorTable(collection) + ";DELETE FROM " + itemTable(collection));
    });
}

std::expected<std::int64_t, DatabaseError> VectorStore::count() const {
    return db->pool().read([&](Connection& connection) -> std::expected<std::int64_t, DatabaseError> {
        if (!TOLVA_TRY(ready(connection, *this))) return 0;
        auto query = TOLVA_TRY(connection.prepare("SELECT COUNT(*) FROM " + itemTable(collection)));
        return TOLVA_TRY(query.firstRow([](const Statement& row) { return row.int64(0); })).value_or(0);
    });
}

std::expected<std::vector<VectorStore::Hit>, DatabaseError> VectorStore::search(std::span<const float> query,
                                                                                std::int64_t k) const {
    // A query that cannot match gives an empty result without opening a read, whereas upsert
    // reports a wrong length as a failure.
    if (static_cast<std::int64_t>(query.size()) != dimension || k < 1) return std::vector<Hit>();
    return db->pool().read([&](Connection& connection) -> std::expected<std::vector<Hit>, DatabaseError> {
        if (!TOLVA_TRY(ready(connection, *this))) return std::vector<Hit>();
        // Debian's SQLite 3.40 needs the `k = ?` form of the nearest-neighbour constraint.
        auto nearest = TOLVA_TRY(connection.prepare(
            "WITH knn AS (SELECT rowid, distance FROM " + vectorTable(collection) +
            " WHERE embedding MATCH ?1 AND k = ?2) SELECT m.key, m.text, m.payload, knn.distance FROM knn JOIN " +
            itemTable(collection) + " AS m ON m.id = knn.rowid ORDER BY knn.distance"));
        // The limit k applies inside the knn part, before the join, which then only adds key, text
        // and payload to the rows found. Since the join does not keep their order, the outer query
        // sorts by distance again.
        nearest.bindBlob(1, vectorBlob(query)).bindInt64(2, k);
        return nearest.rows([](const Statement& row) {
            // Cosine distance runs from 0 for the same direction to 2 for the opposite one, so
            // similarity runs from 1 down to -1; a distance of 0.25 becomes 0.75.
            return Hit{row.text(0), row.text(1), row.blob(2), static_cast<float>(1.0 - row.real(3))};
        });
    });
}

std::expected<std::vector<VectorStore::Item>, DatabaseError> VectorStore::recent() const {
    return db->pool().read([&](Connection& connection) -> std::expected<std::vector<Item>, DatabaseError> {
        if (!TOLVA_TRY(ready(connection, *this))) return std::vector<Item>();
        // Items with equal dates come in no particular order, as there is no second sort key.
        auto query = TOLVA_TRY(connection.prepare("SELECT key, text, payload, created_at FROM " +
                                                  itemTable(collection) + " ORDER BY created_at DESC"));
        return query.rows([](const Statement& row) {
            return Item{row.text(0), row.text(1), row.blob(2), Date{row.real(3)}};
        });
    });
}

}  // namespace tolva
