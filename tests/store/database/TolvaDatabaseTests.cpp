/*
 * Tests opening the database: the schema a new file gets, finishing a half-migrated one, refusing
 * files that are not ours, choosing the path, and two processes sharing one file. Most tests open
 * a file in a temporary folder through TolvaDatabase and then examine it from outside, with the
 * sqlite shell or byte by byte. The last two run a second process, by fork or as a helper program,
 * because locking between processes does not show within one.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "StoreTestSupport.h"
#include "database/TolvaDatabase.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using testing::openDatabase;
using testing::sqliteShell;
using testing::TemporaryFolder;

// Names starting with sqlite_ are left out, since SQLite makes those tables and indexes for
// itself. Migrations are listed by rowid, which is the order they were recorded in.
const char* const listSchema = R"sql(
PRAGMA journal_mode;
SELECT type, name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name;
SELECT identifier FROM tolva_migrations ORDER BY rowid;
)sql";

TEST(TolvaDatabaseFile, NewFileHasTheTablesIndexesWALAndRecordedMigrations) {
    TemporaryFolder folder;
    const auto file = folder / "tolva.sqlite";
    // The returned pointer is dropped at the end of this statement, so the shell looks at a file
    // this test no longer holds open. WAL mode is recorded in the file itself and is still
    // reported then.
    ASSERT_TRUE(openDatabase(file));
    EXPECT_EQ(sqliteShell(file, listSchema),
              "wal\n"
              "index|flow_log_timestamp|flow_log\n"
              "index|rules_appKey|rules\n"
              "index|rules_createdAt|rules\n"
              "index|traffic_bucket|traffic\n"
              "table|flow_log|flow_log\n"
              "table|host_traffic|host_traffic\n"
              "table|rule_usage|rule_usage\n"
              "table|rules|rules\n"
              "table|settings|settings\n"
              "table|tolva_migrations|tolva_migrations\n"
              "table|traffic|traffic\n"
              "table|traffic_quarters|traffic_quarters\n"
              "v1\nv2-rule-usage\nv3-traffic\nv4-host-traffic\nv5-rules-order\nv6-traffic-quarters\n");
}

TEST(TolvaDatabaseFile, ColumnsHaveTheirDeclaredTypesConstraintsAndDefaults) {
    TemporaryFolder folder;
    const auto file = folder / "tolva.sqlite";
    ASSERT_TRUE(openDatabase(file));
    // cid|name|type|notnull|default|position in the primary key
    const std::pair<const char*, const char*> tables[] = {
        {"rules",
         "0|id|TEXT|1||1\n1|appKey|TEXT|0||0\n2|action|TEXT|1||0\n3|lifetimeKind|TEXT|1||0\n"
         "4|enabled|BOOLEAN|1|1|0\n5|createdAt|DOUBLE|1||0\n6|json|TEXT|1||0\n"},
        {"settings", "0|key|TEXT|1||1\n1|value|TEXT|1||0\n"},
        {"flow_log", "0|rowid|INTEGER|0||1\n1|timestamp|DOUBLE|1||0\n2|json|TEXT|1||0\n"},
        {"rule_usage", "0|ruleID|TEXT|1||1\n1|hits|INTEGER|1|0|0\n2|lastUsed|DOUBLE|1||0\n"},
        {"traffic",
         "0|bucket|INTEGER|1||1\n1|span|INTEGER|1||2\n2|appKey|TEXT|1||3\n3|bytesIn|INTEGER|1|0|0\n"
         "4|bytesOut|INTEGER|1|0|0\n5|flows|INTEGER|1|0|0\n6|blocked|INTEGER|1|0|0\n"},
        {"traffic_quarters",
         "0|bucket|INTEGER|1||1\n1|bytesIn|INTEGER|1|0|0\n2|bytesOut|INTEGER|1|0|0\n3|flows|INTEGER|1|0|0\n"
         "4|blocked|INTEGER|1|0|0\n"},
        {"host_traffic",
         "0|bucket|INTEGER|1||1\n1|appKey|TEXT|1||2\n2|host|TEXT|1||3\n3|country|TEXT|0||0\n"
         "4|org|TEXT|0||0\n5|bytesIn|INTEGER|1|0|0\n6|bytesOut|INTEGER|1|0|0\n7|flows|INTEGER|1|0|0\n"
         "8|blocked|INTEGER|1|0|0\n"},
    };
    for (const auto& [table, columns] : tables) {
        EXPECT_EQ(sqliteShell(file, std::string("PRAGMA table_info(") + table + ");"), columns) << table;
    }
    // Each index line gives the place in the index, the column's number in the table and its name.
    // rules_createdAt covers createdAt and then id, the same order in which rules are listed. The
    // final 1 says flow_log uses AUTOINCREMENT, which keeps row ids from being used again after
    // the log is cleared.
    EXPECT_EQ(sqliteShell(file,
                          "PRAGMA index_info(flow_log_timestamp); PRAGMA index_info(traffic_bucket);"
                          "PRAGMA index_info(rules_createdAt);"
                          "SELECT sql LIKE '%AUTOINCREMENT%' FROM sqlite_master WHERE name = 'flow_log';"),
              "0|1|timestamp\n0|0|bucket\n0|5|createdAt\n1|0|id\n1\n");
}

TEST(TolvaDatabaseFile, ReopeningChangesNothing) {
    TemporaryFolder folder;
    const auto file = folder / "tolva.sqlite";
    ASSERT_TRUE(openDatabase(file));
    const std::string everything =
        "SELECT type, name, sql FROM sqlite_master ORDER BY name;"
        "SELECT * FROM tolva_migrations; SELECT * FROM settings;";
    // A row of our own makes the comparison notice a reopening that empties or rebuilds the
    // settings table.
    sqliteShell(file, "INSERT INTO settings VALUES ('k', '1');");
    const std::string before = sqliteShell(file, everything);
    ASSERT_TRUE(openDatabase(file));
    ASSERT_TRUE(openDatabase(file));
    EXPECT_EQ(sqliteShell(file, everything), before);
}

TEST(TolvaDatabaseFile, HalfMigratedFileIsCompletedKeepingItsRows) {
    TemporaryFolder folder;
    const auto file = folder / "tolva.sqlite";
    {
        // The pool is opened without TolvaDatabase so that migration can stop after the second
        // step. The block closes it before the shell and the full open use the file.
        auto pool = DatabasePool::open(file, {});
        ASSERT_TRUE(pool);
        ASSERT_TRUE(TolvaDatabase::migrator().migrate(**pool, "v2-rule-usage"));
    }
    sqliteShell(file, "INSERT INTO rule_usage (ruleID, hits, lastUsed) VALUES ('X', 3, 1.5);");
    // Confirms the starting point: without this, a migrator that ran too far would make the rest
    // of the test prove nothing.
    ASSERT_EQ(sqliteShell(file, "SELECT count(*) FROM sqlite_master WHERE name IN ('traffic', 'host_traffic');"),
              "0\n");

    ASSERT_TRUE(openDatabase(file));
    // The missing steps were added after the two recorded ones, both traffic tables now exist, and
    // the usage row written in between is unchanged.
    EXPECT_EQ(sqliteShell(file,
                          "SELECT identifier FROM tolva_migrations ORDER BY rowid;"
                          "SELECT count(*) FROM sqlite_master WHERE name IN ('traffic', 'host_traffic');"
                          "SELECT * FROM rule_usage;"),
              "v1\nv2-rule-usage\nv3-traffic\nv4-host-traffic\nv5-rules-order\nv6-traffic-quarters\n2\nX|3|1.5\n");
}

TEST(TolvaDatabaseFile, RowsWithoutOptionalValuesTakeTheDefaults) {
    TemporaryFolder folder;
    const auto file = folder / "tolva.sqlite";
    ASSERT_TRUE(openDatabase(file));
    // Each insert names only the columns without a default. A rule then starts enabled, counters
    // start at 0, and country and organisation stay null.
    EXPECT_EQ(sqliteShell(file, R"sql(
        INSERT INTO rules (id, appKey, action, lifetimeKind, createdAt, json) VALUES ('A', NULL, 'deny', 'forever', 0, '{}');
        INSERT INTO traffic (bucket, span, appKey) VALUES (0, 60, 'a');
        INSERT INTO host_traffic (bucket, appKey, host) VALUES (0, 'a', 'h');
        SELECT appKey IS NULL, enabled FROM rules;
        SELECT bytesIn, bytesOut, flows, blocked FROM traffic;
        SELECT country IS NULL, org IS NULL, bytesIn, bytesOut, flows, blocked FROM host_traffic;
    )sql"),
              "1|1\n0|0|0|0\n1|1|0|0|0|0\n");
}

TEST(TolvaDatabaseFile, MissingVectorExtensionFailsTheOpen) {
    TemporaryFolder folder;
    // The library path lies in a folder that was not created, so loading must fail. The open then
    // has to fail as a whole and not return a database without the extension.
    const auto opened =
        TolvaDatabase::open(folder / "tolva.sqlite", {.sqliteVecLibrary = folder / "missing" / "vec0.so"});
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().kind, DatabaseError::Kind::sqlite);
    EXPECT_NE(opened.error().code, 0);
    EXPECT_EQ(opened.error().message, "sqlite-vec failed to load");
}

TEST(TolvaDatabaseFile, FileThatIsNotADatabaseIsRefusedAndLeftAlone) {
    TemporaryFolder folder;
    const auto file = folder / "tolva.sqlite";
    const std::string garbage(4096, 'x');
    std::ofstream(file) << garbage;
    const auto opened = TolvaDatabase::open(file);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().code, 26);  // SQLITE_NOTADB
    // The file is read again after the refusal, to show that it was not replaced by a new
    // database.
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

// Reads the raw bytes without going through SQLite, which could itself change the file or leave
// others beside it. A file that cannot be opened reads as empty.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The shared folder is the product group's to write: a link put there in place of the database
// must not have the filter (root) make or change a file where it points.
TEST(TolvaDatabaseFile, ALinkInPlaceOfTheFileIsRefusedAndWhereItPointsIsLeftAlone) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder / "shared");
    std::filesystem::create_directory(folder / "elsewhere");
    const auto target = folder / "elsewhere" / "some-file";
    std::ofstream{target};  // an empty file reads as a new database
    std::filesystem::create_symlink(target, folder / "shared" / "tolva.sqlite");

    const auto opened = TolvaDatabase::open(folder / "shared" / "tolva.sqlite");
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().message.find("is a symbolic link"), std::string::npos) << opened.error().message;
    // The target must still be empty: a database created through the link would have left content
    // here.
    EXPECT_EQ(fileBytes(target), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "elsewhere"), {}), 1);  // no log there

    // A link on the way to the folder is no such thing: a moved folder is reached through one.
    std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "moved");
    const auto throughFolder = TolvaDatabase::open(folder / "moved" / "tolva.sqlite");
    ASSERT_TRUE(throughFolder) << throughFolder.error().message;
    // The file was made in the real folder behind the link, so only a link in the place of the
    // file itself is refused.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "elsewhere" / "tolva.sqlite"));
}

TEST(TolvaDatabaseFile, AnotherProgramsDatabaseIsRefusedAndLeftExactlyAsItWas) {
    // One whose tables do not meet ours, and one that holds a table of our name.
    for (const char* schema :
         {"CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes VALUES (1, 'x');",
          "CREATE TABLE rules (name TEXT); INSERT INTO rules VALUES ('theirs');"}) {
        SCOPED_TRACE(schema);
        TemporaryFolder folder;
        const auto file = folder / "tolva.sqlite";
        sqliteShell(file, schema);
        const std::string before = fileBytes(file);
        // Guards the comparison below: if the shell had failed to make the file, two empty reads
        // would count as equal.
        ASSERT_FALSE(before.empty());

        const auto opened = TolvaDatabase::open(file);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind, DatabaseError::Kind::foreign);
        EXPECT_EQ(fileBytes(file), before);
        // The one entry is the database itself. The script that sqliteShell writes into the same
        // folder is already removed by now.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);  // no log beside it
    }
}

TEST(TolvaDatabaseFile, EveryConnectionHasTheVectorExtension) {
    auto database = testing::inMemoryDatabase();
    ASSERT_TRUE(database);
    auto version = database->pool().read([](Connection& connection) -> std::expected<std::string, DatabaseError> {
        auto query = TOLVA_TRY(connection.prepare("SELECT vec_version()"));
        return TOLVA_TRY(query.firstRow([](const Statement& row) { return row.text(0); })).value_or("");
    });
    ASSERT_TRUE(version) << version.error().message;
    // The exact version is expected, so this text has to change together with the bundled
    // extension.
    EXPECT_EQ(*version, "v0.1.9");
}

TEST(TolvaDatabaseInMemory, StartsWithTheFullSchemaAndEachIsSeparate) {
    auto first = testing::inMemoryDatabase();
    auto second = testing::inMemoryDatabase();
    ASSERT_TRUE(first && second);
    // The sample at 60 falls inside the range from 0 to 1000 asked for below, so the first
    // database returns one entry. The second must return none, which would fail if the two shared
    // their memory.
    ASSERT_TRUE(first->addTraffic(std::vector{TrafficSample{.bucket = Date{60}, .appKey = "a", .flows = 1}}));
    EXPECT_EQ(first->traffic(Date{0}, Date{1000})->size(), 1u);
    EXPECT_TRUE(second->traffic(Date{0}, Date{1000})->empty());
    EXPECT_TRUE(second->rules()->empty());
}

TEST(TolvaDatabaseLocation, SharedContainerOrTheUsersDataFolder) {
    TemporaryFolder folder;
    const platform::UserFolders user(folder / "data", folder / "home");

    // Both levels of this folder are absent, so the lookup has to create them as well as name the
    // file.
    const platform::AppGroupContainer container(folder / "group" / "nested", "/nonexistent");
    EXPECT_EQ(TolvaDatabase::defaultURL(container, user), folder / "group" / "nested" / "tolva.sqlite");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "group" / "nested"));

    // With no container and no folder at the second path, the choice falls to the user's data
    // folder, and without that to .local/share under the home folder. Both add a Tolva folder,
    // which the container paths do not.
    const platform::AppGroupContainer none(std::nullopt, folder / "not-installed");
    EXPECT_EQ(TolvaDatabase::defaultURL(none, user), folder / "data" / "Tolva" / "tolva.sqlite");
    const platform::UserFolders withoutDataHome(std::nullopt, folder / "home");
    EXPECT_EQ(TolvaDatabase::defaultURL(none, withoutDataHome),
              folder / "home" / ".local" / "share" / "Tolva" / "tolva.sqlite");

    // Nothing in this test makes the data folder itself, so this check leans on the earlier lookup
    // that resolved to a path below it and should stay after it.
    const platform::AppGroupContainer installed(std::nullopt, folder / "data");
    EXPECT_EQ(TolvaDatabase::defaultURL(installed, user), folder / "data" / "tolva.sqlite");
}

TEST(TolvaDatabaseLocation, FolderThatCannotBeMadeIsTheError) {
    TemporaryFolder folder;
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    // The parent of the wanted folder is a regular file, so creating the folder fails whatever
    // rights the test runs with.
    const platform::AppGroupContainer container(folder / "blocker" / "group", "/nonexistent");
    const auto url = TolvaDatabase::defaultURL(container, platform::UserFolders(folder.path(), folder.path()));
    ASSERT_FALSE(url);
    EXPECT_EQ(url.error().kind, DatabaseError::Kind::file);

    // Without a container, a data folder or a home folder there is no path left to choose, and the
    // lookup must fail instead of making one up.
    const platform::UserFolders nowhere(std::nullopt, std::nullopt);
    EXPECT_FALSE(TolvaDatabase::defaultURL(platform::AppGroupContainer(std::nullopt, "/nonexistent"), nowhere));
}

// The filter and the application start together on a fresh system: both open the new file.
TEST(TolvaDatabaseConcurrency, TwoProcessesOpeningANewFileAtOnceBothOpenIt) {
    TemporaryFolder folder;
    constexpr int rounds = 60;
    int refused = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each round needs a new file, because only the first open creates the schema, and that is
        // the moment the two processes compete for.
        const auto file = folder / ("tolva" + std::to_string(round) + ".sqlite");
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        const pid_t other = fork();
        ASSERT_GE(other, 0);
        if (other == 0) {
            // The child must close its own copy of the write end. Otherwise the pipe would still
            // have a writer and the read below would not return.
            close(start[1]);
            char go;
            (void)!read(start[0], &go, 1);  // ends when the test closes its end
            const auto database = TolvaDatabase::open(file);
            if (!database)
                std::fprintf(stderr, "round %d, other process: %s\n", round, database.error().message.c_str());
            // Leaves without running destructors or the test framework's exit code. A normal
            // return would destroy the child's copy of the TemporaryFolder and could delete the
            // files the parent is still using.
            _exit(database ? 0 : 1);
        }
        close(start[0]);
        // Closing the last write end releases the child just before this process opens the same
        // file, which brings the two opens close together.
        close(start[1]);
        const auto database = TolvaDatabase::open(file);
        if (!database) ADD_FAILURE() << "round " << round << ": " << database.error().message;
        int status = 0;
        waitpid(other, &status, 0);
        // Counts each side by itself, so a round adds 0, 1 or 2. A child ended by a signal counts
        // as refused, just like one with a non-zero exit code.
        refused += (database ? 0 : 1) + (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1);
    }
    EXPECT_EQ(refused, 0) << "of " << 2 * rounds << " opens";
}

TEST(TolvaDatabaseConcurrency, TwoProcessesWriteAtOnceAndNothingIsLost) {
    TemporaryFolder folder;
    const auto file = folder / "tolva.sqlite";
    auto database = openDatabase(file);
    ASSERT_TRUE(database);

    // The number must be even. The helper replaces the rules on even turns and stores settings on
    // odd ones, so with 200 the last turn, 199, stores the deadline checked at the end. With 201
    // the last deadline would still be 199 and not match.
    constexpr int transactions = 200;
    const std::string command =
        std::string(TOLVA_STORE_WRITER) + " '" + file.string() + "' " + std::to_string(transactions);
    FILE* writer = popen(command.c_str(), "r");
    ASSERT_NE(writer, nullptr);
    char line[64] = {};
    // Waits until the helper has the database open, so the writes of both processes overlap and do
    // not run one after the other.
    ASSERT_NE(fgets(line, sizeof line, writer), nullptr);
    ASSERT_STREQ(line, "ready\n");

    // Meanwhile this process writes as the application does: traffic counters, one batch each.
    for (int i = 0; i < transactions; ++i) {
        // The first sample hits the same bucket on every turn, so a lost update would lower its
        // sums. The second uses a new minute each time, so a lost batch would leave a row missing.
        const std::vector<TrafficSample> batch{{.bucket = Date{600}, .appKey = "app", .bytesIn = 10, .flows = 1},
                                               {.bucket = Date{60.0 * i}, .appKey = "other", .flows = 1}};
        const auto added = database->addTraffic(batch);
        ASSERT_TRUE(added) << added.error().message;
    }
    // pclose waits for the helper to finish, so the queries below see all of its writes.
    ASSERT_EQ(pclose(writer), 0) << "the second process failed to write";

    // 200 turns with 1 flow and 10 bytes each give 200 and 2000, and the second app has one row
    // for each turn. Two rules remain because each replacement by the helper stores exactly two.
    EXPECT_EQ(sqliteShell(file,
                          "SELECT sum(flows), sum(bytesIn) FROM traffic WHERE appKey = 'app';"
                          "SELECT count(*) FROM traffic WHERE appKey = 'other';"
                          "SELECT count(*) FROM rules;"),
              "200|2000\n200\n2\n");
    EXPECT_EQ(database->filterSettings().value().promptDeadline, transactions - 1);
}

}  // namespace
}  // namespace tolva
