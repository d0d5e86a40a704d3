/*
 * Owns one prepared SQLite statement, passing it on by move and finalizing it once. Bind calls
 * chain and leave their result in one shared field, which step() checks before it runs anything,
 * so run() and the row readers built on step() get that check as well. The column getters read the
 * current row and mean something only after step() has returned true. To run the statement again
 * with other values, call reset() first.
 */
#include "sqlite/Statement.h"

#include <sqlite3.h>

#include <utility>

namespace tolva {

// The source is left with a null statement, which its destructor may finalize: SQLite treats that
// as a no-op.
Statement::Statement(Statement&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      bindingResult_(other.bindingResult_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The old statement goes before its pointer is overwritten, or it would leak. The
        // self-assignment test keeps this from finalizing the statement that is to be kept.
        sqlite3_finalize(statement_);
        connection_ = std::exchange(other.connection_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        bindingResult_ = other.bindingResult_;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::noteBinding(int result) {
    // The first failure stays: a later bind that succeeds must not hide it.
    if (bindingResult_ == SQLITE_OK) bindingResult_ = result;
    return *this;
}

Statement& Statement::bindInt64(int index, std::int64_t value) {
    return noteBinding(sqlite3_bind_int64(statement_, index, value));
}

Statement& Statement::bindDouble(int index, double value) {
    return noteBinding(sqlite3_bind_double(statement_, index, value));
}

Statement& Statement::bindText(int index, std::string_view text) {
    return noteBinding(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Statement& Statement::bindOptionalText(int index, const std::optional<std::string>& text) {
    return text ? bindText(index, std::string_view(*text)) : bindNull(index);
}

Statement& Statement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    // A zero-length blob must still be a blob, not NULL: SQLite needs a non-null pointer for that.
    static const std::uint8_t empty = 0;
    return noteBinding(
        sqlite3_bind_blob64(statement_, index, bytes.empty() ? &empty : bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

Statement& Statement::bindNull(int index) { return noteBinding(sqlite3_bind_null(statement_, index)); }

std::expected<bool, DatabaseError> Statement::step() {
    if (bindingResult_ != SQLITE_OK) {
        // The text is derived from the code, because the connection's own last message may belong
        // to a later call.
        return std::unexpected(DatabaseError::sqlite(bindingResult_, sqlite3_errstr(bindingResult_)));
    }
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    return std::unexpected(DatabaseError::ofConnection(connection_, result));
}

std::expected<void, DatabaseError> Statement::run() {
    while (TOLVA_TRY(step())) {
    }
    return {};
}

void Statement::reset() {
    sqlite3_reset(statement_);
    // sqlite3_reset keeps the bound values, so they are cleared separately; a parameter not bound
    // again is then NULL.
    sqlite3_clear_bindings(statement_);
    bindingResult_ = SQLITE_OK;
}

bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::string Statement::text(int column) const { return std::string(textView(column)); }

std::string_view Statement::textView(int column) const {
    const auto* characters = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The size is asked for after the text, since fetching the text may convert the value and
    // change its length.
    const int size = sqlite3_column_bytes(statement_, column);
    return characters ? std::string_view(characters, static_cast<std::size_t>(size)) : std::string_view();
}

std::optional<std::string> Statement::optionalText(int column) const {
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::vector<std::uint8_t> Statement::blob(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    // SQLite gives a null pointer for a zero-length blob as for NULL, so both become an empty
    // vector; isNull tells them apart.
    return bytes ? std::vector<std::uint8_t>(bytes, bytes + size) : std::vector<std::uint8_t>();
}

}  // namespace tolva
