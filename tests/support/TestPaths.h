#pragma once

// Where the test and benchmark programs find their fixtures and resources and the programs they
// run. Each program defines the names it uses in one source file that CMake generates
// (tolva_test_paths), not as compile definitions: the checkout's paths then reach no other object
// file, and the compiler cache shares those between checkouts. The names stay the macros they
// were, so `std::filesystem::path(TOLVA_TEST_FIXTURES) / "dns"` reads as before; they are no
// longer string literals, so they do not join adjacent literals.
namespace tolva::test_paths {
extern const char* const TOLVA_TEST_FIXTURES;
extern const char* const TOLVA_TEST_RESOURCES;
extern const char* const TOLVA_TEST_MMDB;
extern const char* const TOLVA_CITY_DATABASE;
extern const char* const TOLVA_GEO_UPDATE_MMDB;
extern const char* const TOLVA_LINK_PEER;
extern const char* const TOLVA_FILTER_PROGRAM;
extern const char* const TOLVA_FILTER_TEST_APP;
extern const char* const TOLVA_FILTER_UNIT;
extern const char* const TOLVA_FILTER_CONFINED;
extern const char* const TOLVA_SYSTEMD_ANALYZE;
extern const char* const TOLVA_SYSTEMD_RESOLVED;
extern const char* const TOLVA_STORE_WRITER;
extern const char* const TOLVA_SQLITE3_SHELL;
extern const char* const TOLVA_BROWSER_HOST;
extern const char* const TOLVA_URL_FILTER;
extern const char* const TOLVA_SOURCE_DIR;
extern const char* const SENTORA_PROGRAM;
extern const char* const SENTORA_TEST_MMDB;
}  // namespace tolva::test_paths

#define TOLVA_TEST_FIXTURES ::tolva::test_paths::TOLVA_TEST_FIXTURES
#define TOLVA_TEST_RESOURCES ::tolva::test_paths::TOLVA_TEST_RESOURCES
#define TOLVA_TEST_MMDB ::tolva::test_paths::TOLVA_TEST_MMDB
#define TOLVA_CITY_DATABASE ::tolva::test_paths::TOLVA_CITY_DATABASE
#define TOLVA_GEO_UPDATE_MMDB ::tolva::test_paths::TOLVA_GEO_UPDATE_MMDB
#define TOLVA_LINK_PEER ::tolva::test_paths::TOLVA_LINK_PEER
#define TOLVA_FILTER_PROGRAM ::tolva::test_paths::TOLVA_FILTER_PROGRAM
#define TOLVA_FILTER_TEST_APP ::tolva::test_paths::TOLVA_FILTER_TEST_APP
#define TOLVA_FILTER_UNIT ::tolva::test_paths::TOLVA_FILTER_UNIT
#define TOLVA_FILTER_CONFINED ::tolva::test_paths::TOLVA_FILTER_CONFINED
#define TOLVA_SYSTEMD_ANALYZE ::tolva::test_paths::TOLVA_SYSTEMD_ANALYZE
#define TOLVA_SYSTEMD_RESOLVED ::tolva::test_paths::TOLVA_SYSTEMD_RESOLVED
#define TOLVA_STORE_WRITER ::tolva::test_paths::TOLVA_STORE_WRITER
#define TOLVA_SQLITE3_SHELL ::tolva::test_paths::TOLVA_SQLITE3_SHELL
#define TOLVA_BROWSER_HOST ::tolva::test_paths::TOLVA_BROWSER_HOST
#define TOLVA_URL_FILTER ::tolva::test_paths::TOLVA_URL_FILTER
#define TOLVA_SOURCE_DIR ::tolva::test_paths::TOLVA_SOURCE_DIR
#define SENTORA_PROGRAM ::tolva::test_paths::SENTORA_PROGRAM
#define SENTORA_TEST_MMDB ::tolva::test_paths::SENTORA_TEST_MMDB
