#pragma once

#include <expected>
#include <filesystem>

#include "sqlite/DatabaseError.h"

namespace tolva {

class Connection;

// The sqlite-vec extension (the `vec0` virtual table with cosine distance and k-nearest-neighbour
// search). Its shared library ships beside the programs in lib/tolva/, like the resources in
// share/tolva/, and is registered on every connection.
namespace SqliteVec {

// <folder of the running program>/../lib/tolva/vec0.so
std::filesystem::path bundledLibrary();

// Loads the library into `connection` through SQLite's C interface only (the SQL function
// load_extension stays off). Any failure is the error "sqlite-vec failed to load" with SQLite's
// result code.
std::expected<void, DatabaseError> registerOn(Connection& connection, const std::filesystem::path& library);

}  // namespace SqliteVec
}  // namespace tolva
