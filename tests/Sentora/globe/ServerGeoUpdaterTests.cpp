#include <gtest/gtest.h>

#include <QSettings>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "foundation/SHA256.h"
#include "geo/MMDBGeoResolver.h"
#include "globe/ServerGeoUpdater.h"
#include "http/CurlHTTPClient.h"
#include "scheduling/ManualScheduler.h"
#include "support/HeldWork.h"
#include "support/OpensslSigner.h"
#include "support/ProductServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace sentora {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using State = GeoUpdater::Status::State;

const fs::path fixtures = TOLVA_GEO_UPDATE_MMDB;

// Reads in binary mode, because digests, sizes and signatures are taken over the exact bytes. A
// file that can't be opened gives an empty result, not an error.
Bytes readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The country mmdblookup, the reference reader, finds for `address` in `file`.
std::string referenceCountry(const fs::path& file, const std::string& address) {
    // Errors go to the same pipe as the answer, so a failed look-up shows its message in the
    // test's output.
    const auto command = "mmdblookup --file '" + file.string() + "' --ip " + address + " country iso_code 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    if (pipe) ::pclose(pipe);
    const auto open = output.find('"');
    // Takes what stands between the first two quotes: in `  "NZ" <utf8_string>` they are at 2 and
    // 5, so 5 - 2 - 1 = 2 characters are kept. Output without a quote is returned whole, and is
    // empty if the pipe didn't open.
    return open == std::string::npos ? output : output.substr(open + 1, output.find('"', open + 1) - open - 1);
}

class ServerGeoUpdaterTest : public ::testing::Test {
protected:
    // One key pair serves the whole suite, so it is made once and not for each test.
    static void SetUpTestSuite() { signer_ = std::make_unique<tolva::testing::OpensslSigner>(); }
    static void TearDownTestSuite() { signer_.reset(); }

    // The databases in use are those of March 2024, unless a test loads others.
    void SetUp() override { useDatabases(fixtures / "City-old.mmdb", fixtures / "ASN-old.mmdb"); }

    // Replaces the resolver. An updater is given the resolver by reference, so call this before
    // makeUpdater() and not while an updater made earlier is still in use.
    void useDatabases(const std::optional<fs::path>& city, const std::optional<fs::path>& asn) {
        resolver_ = tolva::MMDBGeoResolver::open(city, asn, tolva::GeoResult{});
    }

    tolva::UpdateServerConfig configured() const {
        return {tolva::URL::fixed(server_.baseURL()), signer_->publicKeyBase64(), std::nullopt};
    }

    std::unique_ptr<ServerGeoUpdater> makeUpdater(std::optional<tolva::UpdateServerConfig> server) {
        // The HTTP client is a real one, so requests go through the network stack to server_. The
        // settings file lies in the test's temporary folder: updaters made in one test share it,
        // as successive starts of the program would, and tests don't see each other's.
        auto updater = std::make_unique<ServerGeoUpdater>(
            *resolver_, scheduler_,
            ServerGeoUpdater::Setup{
                .server = std::move(server),
                .http = std::make_shared<tolva::CurlHTTPClient>(),
                .userAgent = "Vigila/test",
                .background = &work_,
                .supportFolder = support_,
                .defaults = std::make_unique<QSettings>(QString::fromStdString((folder_ / "defaults.ini").string()),
                                                        QSettings::IniFormat)});
        // Counts the announcements of a swap, not the databases: a check that installs both is
        // expected to add one.
        updater->onSwap = [this] { ++swaps_; };
        return updater;
    }
    std::unique_ptr<ServerGeoUpdater> makeUpdater() { return makeUpdater(configured()); }

    // A manifest entry for a fixture database, served at `path`.
    std::string entry(const std::string& fixture, const std::string& month, const std::string& path) {
        // Size and digest are those of the compressed file, as it is sent. Since both are worked
        // out from the served bytes, an entry made here matches its download, and a test that
        // needs a mismatch has to write its entry by hand.
        const Bytes file = readFile(fixtures / (fixture + ".mmdb.gz"));
        server_.answer("/v1/" + path, text(file));
        return "{\"month\":\"" + month + "\",\"path\":\"" + path + "\",\"sha256\":\"" +
               tolva::SHA256::hexDigest(text(file)) + "\",\"size\":" + std::to_string(file.size()) + "}";
    }
    std::string manifest(const std::string& resources) {
        return "{\"version\":1,\"published\":\"2024-05-16\",\"resources\":{" + resources + "}}";
    }
    // Serves `document` as the manifest, signed by the server's key.
    void publish(const std::string& document) {
        // The signature covers the document byte for byte, so the same string must be served and
        // signed; even an added space makes it another document.
        server_.answer("/v1/manifest.json", document);
        server_.answer("/v1/manifest.sig", text(signer_->sign(document)));
    }
    void publishNewer() {
        publish(manifest("\"geo-city\":" + entry("City-new", "2024-05", "geo/city.mmdb.gz") +
                         ",\"geo-asn\":" + entry("ASN-new", "2024-05", "geo/asn.mmdb.gz")));
    }

    // Runs a whole check; it must end.
    void checkToTheEnd(GeoUpdater& updater) {
        // The callback writes to this local, so the work has to be drained before the function
        // returns. A failed ASSERT leaves only this helper, and the calling test goes on.
        bool done = false;
        updater.check([&] { done = true; });
        work_.drain();
        ASSERT_TRUE(done);
    }

    std::vector<std::string> databaseRequests() {
        std::vector<std::string> paths;
        // Leaves out the manifest and its signature, which are asked for outside /v1/geo/, so an
        // empty list means that no database download was tried.
        for (const auto& path : server_.asked()) {
            if (path.starts_with("/v1/geo/")) paths.push_back(path);
        }
        return paths;
    }

    std::optional<std::string> countryOf(const std::string& address) const {
        // An address that isn't found and a result without a country both come back as nullopt.
        const auto result = resolver_->resolve(address);
        return result ? result->country : std::nullopt;
    }

    static inline std::unique_ptr<tolva::testing::OpensslSigner> signer_;
    ProductServer server_;
    tolva::testing::TemporaryFolder folder_;
    // Built from folder_, which must therefore be declared before it.
    fs::path support_ = folder_ / "Sentora";
    HeldWork work_;
    // The tests leave this clock where it is, so a last check can be compared with now() for
    // equality.
    ManualScheduler scheduler_{tolva::Date{1'716'000'000}};
    std::unique_ptr<tolva::MMDBGeoResolver> resolver_;
    int swaps_ = 0;
};

// ---- Configuration ----

TEST_F(ServerGeoUpdaterTest, WithoutAUsableConfigurationNothingIsAskedAndTheLastCheckStays) {
    const auto placeholder = "https://" + std::string(tolva::UpdateServerConfig::placeholderHost);
    // Each case lacks something different: the whole configuration, a real host, a key, or a key
    // that can be decoded. All must end as not configured, and before any request.
    const std::pair<const char*, std::optional<tolva::UpdateServerConfig>> cases[] = {
        {"no configuration", std::nullopt},
        {"placeholder host", tolva::UpdateServerConfig{tolva::URL::fixed(placeholder), signer_->publicKeyBase64(), {}}},
        {"empty key", tolva::UpdateServerConfig{tolva::URL::fixed(server_.baseURL()), "", {}}},
        {"key not base64", tolva::UpdateServerConfig{tolva::URL::fixed(server_.baseURL()), "not base64!", {}}},
    };
    for (const auto& [name, config] : cases) {
        auto updater = makeUpdater(config);
        checkToTheEnd(*updater);
        EXPECT_EQ(updater->status(), GeoUpdater::Status::notConfigured()) << name;
        EXPECT_FALSE(updater->lastCheck()) << name;
    }
    EXPECT_TRUE(server_.asked().empty());
}

TEST_F(ServerGeoUpdaterTest, ASecondCheckWhileOneRunsAsksNothing) {
    publishNewer();
    auto updater = makeUpdater();
    bool firstDone = false, secondDone = false;
    updater->check([&] { firstDone = true; });
    ASSERT_EQ(updater->status().state, State::checking);
    updater->check([&] { secondDone = true; });
    // The refused check calls back at once, before any work is drained, so its caller isn't left
    // waiting for the first one.
    EXPECT_TRUE(secondDone);
    // Only the first check has queued work.
    EXPECT_EQ(work_.pending(), 1u);
    work_.drain();
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(server_.asked().size(), 4u);  // the manifest, its signature and two databases, once
}

// ---- The manifest and its signature ----

TEST_F(ServerGeoUpdaterTest, AManifestThatIsNotTheMakersIsIgnoredAndDownloadsNothing) {
    const std::string signedDocument = manifest("\"geo-city\":" + entry("City-new", "2024-05", "geo/city.mmdb.gz"));
    const auto otherKey = tolva::testing::OpensslSigner().publicKeyBase64();
    const auto unsignedSentence = "The update wasn’t signed by Vigila, so it was ignored.";
    // The key of 16 bytes is valid base64 of the wrong length. It counts as a signature that
    // doesn't match, unlike a key that isn't base64, which counts as no configuration. The last
    // case signs the document with one space added.
    const struct {
        const char* name;
        std::string key;
        std::string signature;
        const char* sentence;
    } cases[] = {
        {"another key", otherKey, text(signer_->sign(signedDocument)), unsignedSentence},
        {"a key of 16 bytes", "AAAAAAAAAAAAAAAAAAAAAA==", text(signer_->sign(signedDocument)), unsignedSentence},
        {"a signature of something else", signer_->publicKeyBase64(), text(signer_->sign(signedDocument + " ")),
         unsignedSentence},
    };
    for (const auto& c : cases) {
        server_.answer("/v1/manifest.json", signedDocument);
        server_.answer("/v1/manifest.sig", c.signature);
        auto updater = makeUpdater(tolva::UpdateServerConfig{tolva::URL::fixed(server_.baseURL()), c.key, {}});
        checkToTheEnd(*updater);
        EXPECT_EQ(updater->status(), GeoUpdater::Status::failed(c.sentence)) << c.name;
        // A refused manifest still counts as a check made.
        EXPECT_TRUE(updater->lastCheck()) << c.name;
    }
    // The manifest names a newer database that the server would have delivered, so the lack of
    // requests shows that the signature is judged first.
    EXPECT_TRUE(databaseRequests().empty());
    EXPECT_EQ(swaps_, 0);
}

TEST_F(ServerGeoUpdaterTest, ASignedManifestThatDoesNotReadOrAServerErrorIsAFailedUpdate) {
    const auto sentence = "The update didn’t work; the current database stays.";
    // The signature is right in each case, so the failure comes from the document or the HTTP
    // status and not from the signing.
    for (const auto& [document, status] :
         {std::pair{std::string("this is not JSON"), 200}, std::pair{std::string("{\"version\":1}"), 404},
          std::pair{std::string("{\"version\":1}"), 500}}) {
        server_.answer("/v1/manifest.json", document, status);
        server_.answer("/v1/manifest.sig", text(signer_->sign(document)));
        auto updater = makeUpdater();
        checkToTheEnd(*updater);
        EXPECT_EQ(updater->status(), GeoUpdater::Status::failed(sentence)) << document << " " << status;
    }
}

TEST_F(ServerGeoUpdaterTest, AServerThatDoesNotAnswerIsUnreachable) {
    std::string gone;
    {
        // Started only to get an address, and gone at the end of the block, so that nothing
        // answers there during the check.
        ProductServer stopped;
        gone = stopped.baseURL();
    }
    auto updater = makeUpdater(tolva::UpdateServerConfig{tolva::URL::fixed(gone), signer_->publicKeyBase64(), {}});
    checkToTheEnd(*updater);
    EXPECT_EQ(updater->status(),
              GeoUpdater::Status::failed("Couldn’t reach Vigila’s server. Vigila will try again tomorrow."));
    // The time is kept even though the server wasn't reached.
    EXPECT_EQ(updater->lastCheck(), scheduler_.now());
}

// ---- Which databases are installed ----

TEST_F(ServerGeoUpdaterTest, NothingNewerIsUpToDateAndSwapsNothing) {
    // Months are compared with the March 2024 databases in use: 2024-03 is equal and 2024-02
    // older, so neither is newer. The files offered do hold other data, so a wrong install would
    // change the answers.
    const std::pair<const char*, std::string> cases[] = {
        {"no entries", manifest("")},
        {"same month", manifest("\"geo-city\":" + entry("City-new", "2024-03", "geo/city.mmdb.gz"))},
        {"a month older", manifest("\"geo-asn\":" + entry("ASN-new", "2024-02", "geo/asn.mmdb.gz"))},
    };
    for (const auto& [name, document] : cases) {
        publish(document);
        auto updater = makeUpdater();
        checkToTheEnd(*updater);
        EXPECT_EQ(updater->status(), GeoUpdater::Status::upToDate()) << name;
        EXPECT_EQ(updater->lastCheck(), scheduler_.now()) << name;
    }
    EXPECT_TRUE(databaseRequests().empty());
    EXPECT_EQ(swaps_, 0);
    EXPECT_EQ(countryOf("1.1.1.1"), "AU");
}

TEST_F(ServerGeoUpdaterTest, BothNewerInstallsTheCityFirstAndReportsItsMonth) {
    // The months differ on purpose: the status must name the city's 2024-04 although the other
    // database has the later 2024-05.
    publish(manifest("\"geo-city\":" + entry("City-new", "2024-04", "geo/city.mmdb.gz") +
                     ",\"geo-asn\":" + entry("ASN-new", "2024-05", "geo/asn.mmdb.gz")));
    std::optional<double> cityEpochWhenOwnersAsked;
    // Looks at the resolver at the moment the second database is requested. An epoch that is
    // already new proves that the city database was put to use before that download, not together
    // with it at the end.
    server_.onRequest([&](const std::string& path) {
        if (path == "/v1/geo/asn.mmdb.gz") cityEpochWhenOwnersAsked = resolver_->cityBuildEpoch();
    });
    auto updater = makeUpdater();
    checkToTheEnd(*updater);
    // The handler refers to locals of this test, while the server lives on in the fixture until
    // after they are gone.
    server_.onRequest({});

    EXPECT_EQ(updater->status(), GeoUpdater::Status::updated("2024-04"));
    EXPECT_EQ(databaseRequests(), (std::vector<std::string>{"/v1/geo/city.mmdb.gz", "/v1/geo/asn.mmdb.gz"}));
    EXPECT_EQ(cityEpochWhenOwnersAsked, 1'715'774'400);  // the new city database was in use already
    EXPECT_EQ(resolver_->asnBuildEpoch(), 1'715'774'400);
    EXPECT_EQ(swaps_, 1);
    EXPECT_TRUE(fs::exists(support_ / "dbip-city-lite.mmdb"));
    EXPECT_TRUE(fs::exists(support_ / "dbip-asn-lite.mmdb"));
    // The resolver now answers as the reference reader reads the installed file.
    EXPECT_EQ(countryOf("1.1.1.1"), "NZ");
    // Reads the installed file with a separate program, so the check covers what is on disk and
    // not just what the resolver holds in memory.
    EXPECT_EQ(referenceCountry(support_ / "dbip-city-lite.mmdb", "1.1.1.1"), "NZ");
    EXPECT_EQ(resolver_->resolve("8.8.8.8")->asnOrg, "Google LLC");
}

TEST_F(ServerGeoUpdaterTest, AMissingNetworkOwnerDatabaseIsInstalledWhateverItsMonth) {
    useDatabases(fixtures / "City-old.mmdb", std::nullopt);
    // A month this old would lose any comparison; it is installed because there is no database to
    // compare it with.
    publish(manifest("\"geo-asn\":" + entry("ASN-new", "2000-01", "geo/asn.mmdb.gz")));
    auto updater = makeUpdater();
    checkToTheEnd(*updater);
    EXPECT_EQ(updater->status(), GeoUpdater::Status::updated("2000-01"));
    EXPECT_EQ(resolver_->resolve("8.8.8.8")->asn, 15169);
}

// ---- Downloads that are not what the manifest names ----

TEST_F(ServerGeoUpdaterTest, ADownloadIsCheckedAgainstItsSizeAndDigestBeforeItIsWritten) {
    const Bytes file = readFile(fixtures / "City-new.mmdb.gz");
    const auto digest = tolva::SHA256::hexDigest(text(file));
    std::string upper = digest;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto damaged = "The download was damaged; the current database stays.";
    // Each damaged case gets past the checks before it: the short body fails on size, the wrong
    // digest has the right size, and the text that isn't gzip has both right and can fail only
    // when unpacked. The upper-case digest must be accepted. It stays last, because it leaves an
    // installed file that the other cases check is absent.
    const struct {
        const char* name;
        std::string body;
        std::string sha256;
        std::optional<std::string> sentence;
    } cases[] = {
        {"one byte short", text(file).substr(0, file.size() - 1), digest, damaged},
        {"another digest", text(file), std::string(64, '0'), damaged},
        {"not gzip", std::string(file.size(), 'x'), tolva::SHA256::hexDigest(std::string(file.size(), 'x')), damaged},
        {"an upper-case digest", text(file), upper, std::nullopt},
    };
    for (const auto& c : cases) {
        // Starts each case from the old databases again, so that AU or NZ tells what this case
        // did.
        useDatabases(fixtures / "City-old.mmdb", fixtures / "ASN-old.mmdb");
        server_.answer("/v1/geo/city.mmdb.gz", c.body);
        // Written by hand because entry() would work out a size and digest that fit. The size
        // stays that of the whole file, one more than the short body has.
        publish(manifest("\"geo-city\":{\"month\":\"2024-05\",\"path\":\"geo/city.mmdb.gz\",\"sha256\":\"" + c.sha256 +
                         "\",\"size\":" + std::to_string(file.size()) + "}"));
        auto updater = makeUpdater();
        checkToTheEnd(*updater);
        if (c.sentence) {
            EXPECT_EQ(updater->status(), GeoUpdater::Status::failed(*c.sentence)) << c.name;
            EXPECT_EQ(countryOf("1.1.1.1"), "AU") << c.name;
            EXPECT_FALSE(fs::exists(support_ / "dbip-city-lite.download")) << c.name;
            EXPECT_FALSE(fs::exists(support_ / "dbip-city-lite.mmdb")) << c.name;
        } else {
            EXPECT_EQ(updater->status(), GeoUpdater::Status::updated("2024-05")) << c.name;
            EXPECT_EQ(countryOf("1.1.1.1"), "NZ") << c.name;
        }
    }
}

TEST_F(ServerGeoUpdaterTest, ADatabaseThatFailsItsProofLeavesNoFileAndTheOldOneInUse) {
    // The entry's size and digest fit the file, so the download itself is accepted and the failure
    // comes from the later checks on the database.
    publish(manifest("\"geo-city\":" + entry("City-not-US", "2024-05", "geo/city.mmdb.gz")));
    auto updater = makeUpdater();
    checkToTheEnd(*updater);
    EXPECT_EQ(updater->status(),
              GeoUpdater::Status::failed("The new database didn’t pass its checks; the current one stays."));
    // The folder may never have been made, and is_empty() throws for a missing path, so exists()
    // is asked first.
    EXPECT_TRUE(!fs::exists(support_) || fs::is_empty(support_));
    EXPECT_EQ(countryOf("1.1.1.1"), "AU");
}

TEST_F(ServerGeoUpdaterTest, AFailureAfterTheCityDatabaseWasHandedOverStillRelocatesTheConnections) {
    // The city database is good and the second one is not, so the check fails halfway. The status
    // is failed, yet the city stays installed, the old network owners stay in use and the swap is
    // still announced once.
    publish(manifest("\"geo-city\":" + entry("City-new", "2024-05", "geo/city.mmdb.gz") +
                     ",\"geo-asn\":" + entry("ASN-text", "2024-05", "geo/asn.mmdb.gz")));
    auto updater = makeUpdater();
    checkToTheEnd(*updater);
    EXPECT_EQ(updater->status().state, State::failed);
    EXPECT_EQ(countryOf("1.1.1.1"), "NZ");
    EXPECT_EQ(resolver_->resolve("8.8.8.8")->asnOrg, "GOOGLE");
    EXPECT_TRUE(fs::exists(support_ / "dbip-city-lite.mmdb"));
    EXPECT_EQ(swaps_, 1);
}

// ---- The swap, seen from other threads ----

TEST_F(ServerGeoUpdaterTest, LookUpsOnAnotherThreadAnswerThroughoutTheSwap) {
    publishNewer();
    std::atomic<bool> stop = false;
    std::atomic<int> misses = 0;
    std::mutex seenLock;
    std::set<std::string> seen;
    std::thread reader([&] {
        while (!stop) {
            const auto country = countryOf("1.1.1.1");
            if (!country) {
                ++misses;
                continue;
            }
            // The test thread looks into the set while this thread is still adding to it.
            std::lock_guard lock(seenLock);
            seen.insert(*country);
        }
    });
    auto updater = makeUpdater();
    checkToTheEnd(*updater);
    // The reader must also see the new database before it stops; the ceiling only catches a hang.
    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Without this wait the reader might not get a turn between the swap and the stop, and NZ
    // would be missing by chance.
    while (std::chrono::steady_clock::now() < ceiling) {
        {
            std::lock_guard lock(seenLock);
            if (seen.contains("NZ")) break;
        }
        std::this_thread::yield();
    }
    stop = true;
    // Once the reader has been joined, the set can be read without the lock.
    reader.join();
    EXPECT_EQ(misses, 0);
    EXPECT_TRUE(seen.contains("NZ"));
    for (const auto& country : seen) EXPECT_TRUE(country == "AU" || country == "NZ") << country;
    EXPECT_EQ(updater->status(), GeoUpdater::Status::updated("2024-05"));
}

// ---- The last check, across starts ----

TEST_F(ServerGeoUpdaterTest, ANewStartKeepsTheLastCheckAndIsIdle) {
    publishNewer();
    {
        // The first updater ends with the block, as at a shutdown, before the next one opens the
        // same settings file.
        auto updater = makeUpdater();
        checkToTheEnd(*updater);
        ASSERT_EQ(updater->status().state, State::updated);
    }
    const auto restarted = makeUpdater();
    // The stored time comes back but the outcome doesn't: the status is the default one, not
    // updated.
    EXPECT_EQ(restarted->status(), GeoUpdater::Status{});
    ASSERT_TRUE(restarted->lastCheck());
    EXPECT_NEAR(restarted->lastCheck()->secondsSince1970, scheduler_.now().secondsSince1970, 0.001);
}

TEST_F(ServerGeoUpdaterTest, AStoredValueThatIsNotADateIsNoLastCheck) {
    // The temporary settings object is destroyed at the end of this statement, which writes the
    // value out before the updater opens the same file.
    QSettings(QString::fromStdString((folder_ / "defaults.ini").string()), QSettings::IniFormat)
        .setValue(ServerGeoUpdater::lastCheckKey, "yesterday");
    EXPECT_FALSE(makeUpdater()->lastCheck());
}

}  // namespace
}  // namespace sentora
