/*
 * Drives the update checker end to end against an HTTP server on loopback, with real signatures
 * and real files in a temporary folder. A test first sets the server's answer, then starts a check
 * or download, drains the held background work and, for a check, moves the manual clock before
 * reading the status. Neither the work nor the time moves on its own, so the states in between can
 * be asserted without sleeping. Updaters made in one test share the same settings file, which is
 * how a restart is imitated.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/SHA256.h"
#include "http/CurlHTTPClient.h"
#include "scheduling/ManualScheduler.h"
#include "support/HeldWork.h"
#include "support/OpensslSigner.h"
#include "support/ProductServer.h"
#include "support/TemporaryFolder.h"
#include "updates/ServerAppUpdater.h"

namespace sentora {
namespace {

namespace fs = std::filesystem;
using State = UpdateStatus::State;
using Kind = tolva::AppVersion::Kind;

// Opens the file in binary so the bytes come back unchanged. A file that can't be opened gives an
// empty string, so comparing with a non-empty expectation still fails.
std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Expected when no answer came at all. The sentence below is for answers that did come but were
// not accepted, a 500 among them. Both must match the updater's text exactly, curly apostrophes
// included.
const std::string unreachable = "Vigila’s server couldn’t be reached. Check your internet connection.";
const std::string unverifiable = "Vigila’s server gave an answer it couldn’t verify. Try again later.";

// Version 2.0.3, build 203, asking a product server on loopback whose release key is made by
// openssl for the test.
class ServerAppUpdaterTest : public ::testing::Test {
protected:
    // The key pair is made once per suite and shared by its tests. GoogleTest also runs this for
    // the derived download suite, which gets a key of its own.
    static void SetUpTestSuite() { signer_ = std::make_unique<tolva::testing::OpensslSigner>(); }
    static void TearDownTestSuite() { signer_.reset(); }

    tolva::UpdateServerConfig configured() const {
        return {tolva::URL::fixed(server_.baseURL()), "AAAA", signer_->publicKeyBase64()};
    }

    // Can be called repeatedly within a test: each updater starts fresh but reads the same
    // defaults.ini. The setup holds a pointer to work_ and a callback that captures the fixture,
    // so an updater must not outlive the test body; the tests keep it in a local for that reason.
    std::unique_ptr<ServerAppUpdater> makeUpdater(std::optional<tolva::UpdateServerConfig> server) {
        return std::make_unique<ServerAppUpdater>(
            scheduler_, ServerAppUpdater::Setup{
                            .server = std::move(server),
                            .http = std::make_shared<tolva::CurlHTTPClient>(),
                            .background = &work_,
                            .defaults = std::make_unique<QSettings>(
                                QString::fromStdString((folder_ / "defaults.ini").string()), QSettings::IniFormat),
                            .version = tolva::AppVersion{{2, 0, 3}},
                            .build = 203,
                            .temporaryFolder = folder_ / "temporary",
                            .downloadsFolder = folder_ / "Downloads",
                            .open = [this](const fs::path& file) { opened_.push_back(file); }});
    }
    std::unique_ptr<ServerAppUpdater> makeUpdater() { return makeUpdater(configured()); }

    // Builds the JSON by joining strings without escaping, so the version must not contain quotes
    // or backslashes. The digest is just 64 letters of filler: the tests that use this payload
    // check for a release and don't download it.
    static std::string payload(const std::string& version, int build) {
        return R"({"v":1,"kind":"release","version":")" + version + R"(","build":)" + std::to_string(build) +
               R"(,"url":"https://updates.example.org/Vigila.deb","sha256":")" + std::string(64, 'a') +
               R"(","notes":"Calmer prompts.","min_os":"12","published":1765843200})";
    }
    // The release endpoint's answer for a payload signed by the server's key.
    static std::string signedAnswer(const std::string& payload) {
        // The signature covers the raw payload bytes, not their base64 text. Signing the encoded
        // token instead would make the answers meant to be valid fail verification.
        const tolva::testing::OpensslSigner::Bytes bytes(payload.begin(), payload.end());
        return R"({"token":")" + signer_->base64(bytes) + R"(","signature":")" + signer_->base64(signer_->sign(bytes)) +
               R"("})";
    }

    // Runs a whole check: the request, then the wait that keeps `checking` on screen.
    void checkToTheEnd(AppUpdater& updater) {
        bool done = false;
        updater.check([&] { done = true; });
        work_.drain();
        scheduler_.advance(ServerAppUpdater::minimumCheckingSeconds);
        ASSERT_TRUE(done);
    }

    static inline std::unique_ptr<tolva::testing::OpensslSigner> signer_;
    ProductServer server_;
    tolva::testing::TemporaryFolder folder_;
    HeldWork work_;
    // A fixed start time makes the recorded check times exact, so they can be compared for
    // equality with now().
    ManualScheduler scheduler_{tolva::Date{1'766'000'000}};
    std::vector<fs::path> opened_;
};

// ---- Checks ----

TEST_F(ServerAppUpdaterTest, WithoutAServerOrAUsableReleaseKeyNothingIsAskedOrChanged) {
    const auto placeholder = tolva::URL::fixed("https://" + std::string(tolva::UpdateServerConfig::placeholderHost));
    // Each entry is unusable for a different reason: no server at all, the placeholder host, a
    // missing key, and a key that can't be decoded. The first two differ from a working setup only
    // in the server, the last two only in the key.
    const std::pair<const char*, std::optional<tolva::UpdateServerConfig>> cases[] = {
        {"no configuration", std::nullopt},
        {"placeholder host", tolva::UpdateServerConfig{placeholder, "AAAA", signer_->publicKeyBase64()}},
        {"no release key", tolva::UpdateServerConfig{tolva::URL::fixed(server_.baseURL()), "AAAA", std::nullopt}},
        {"release key not base64", tolva::UpdateServerConfig{tolva::URL::fixed(server_.baseURL()), "AAAA", "no!"}},
    };
    for (const auto& [name, config] : cases) {
        auto updater = makeUpdater(config);
        bool done = false;
        updater->check([&] { done = true; });
        // The callback has to run inside check() itself, since nothing is drained or advanced
        // here. A caller waiting on it would otherwise hang on a copy that has no server.
        EXPECT_TRUE(done) << name;
        EXPECT_EQ(work_.pending(), 0u) << name;
        EXPECT_EQ(updater->status(), UpdateStatus{}) << name;
        EXPECT_FALSE(updater->lastCheck()) << name;
        EXPECT_FALSE(updater->isConfigured()) << name;
    }
    EXPECT_TRUE(server_.asked().empty());
}

TEST_F(ServerAppUpdaterTest, ACheckShowsCheckingForAtLeastItsMinimumAndASecondOneAsksNothing) {
    server_.answer("/v1/release", signedAnswer(payload("2.1.0", 210)));
    auto updater = makeUpdater();
    QSignalSpy checking(updater.get(), &AppUpdater::checkingChanged);
    bool done = false, secondDone = false;
    updater->check([&] { done = true; });
    EXPECT_EQ(updater->status().state, State::checking);
    // A check started while another runs finishes its own callback at once and leaves the first
    // one's pending. The single request seen after draining shows that it queued nothing.
    updater->check([&] { secondDone = true; });
    EXPECT_TRUE(secondDone);
    work_.drain();
    EXPECT_EQ(server_.asked(), std::vector<std::string>{"/v1/release"});

    // The two steps bracket the minimum: after 1.0 second the result is still held back, after 1.1
    // seconds in total it is out. Changing minimumCheckingSeconds to a value outside that range
    // means changing these steps too.
    scheduler_.advance(1.0);
    EXPECT_EQ(updater->status().state, State::checking) << "the answer came at once, and waits";
    EXPECT_FALSE(done);
    scheduler_.advance(0.1);
    EXPECT_TRUE(done);
    ASSERT_EQ(updater->status().state, State::available);
    EXPECT_EQ(updater->status().kind, Kind::minor);
    EXPECT_EQ(updater->status().release->version, (tolva::AppVersion{{2, 1, 0}}));
    // One signal for entering the checking state and one for leaving it; the refused second check
    // adds none.
    EXPECT_EQ(checking.count(), 2);
}

TEST_F(ServerAppUpdaterTest, EveryAnswerOfTheServerEndsTheCheckAndIsRemembered) {
    // The running copy is 2.0.3 build 203. The same version with build 204 therefore counts as a
    // fix, while build 203 and the older 1.9.0 both mean up to date. A 404 is a valid answer
    // meaning nothing is published, unlike the 500, which fails.
    const struct {
        const char* name;
        std::string body;
        int status;
        UpdateStatus expected;
    } cases[] = {
        {"a newer build of this version", signedAnswer(payload("2.0.3", 204)), 200, {State::available, {}, Kind::fix}},
        {"this very release", signedAnswer(payload("2.0.3", 203)), 200, {State::upToDate}},
        {"an older release", signedAnswer(payload("1.9.0", 190)), 200, {State::upToDate}},
        {"no release published", "", 404, {State::upToDate}},
        {"a server error", "oops", 500, UpdateStatus::failed(unverifiable)},
        {"not JSON", "<html>", 200, UpdateStatus::failed(unverifiable)},
        {"a token that is not base64", R"({"token":"!!","signature":"AAAA"})", 200, UpdateStatus::failed(unverifiable)},
        {"a signature over something else",
         R"({"token":")" + signer_->base64({'{', '}'}) + R"(","signature":")" +
             signer_->base64(signer_->sign(payload("9.0.0", 1))) + R"("})",
         200, UpdateStatus::failed(unverifiable)},
    };
    for (const auto& c : cases) {
        server_.answer("/v1/release", c.body, c.status);
        auto updater = makeUpdater();
        checkToTheEnd(*updater);
        auto status = updater->status();
        if (status.state == State::available) status.release.reset();  // its release is checked above
        EXPECT_EQ(status, c.expected) << c.name;
        // Even a failed verification counts as a check, because the server did answer. The time
        // recorded is the one at which the wait ended, after the clock was advanced.
        EXPECT_EQ(updater->lastCheck(), scheduler_.now()) << c.name;
        EXPECT_EQ(makeUpdater()->lastCheck(), scheduler_.now()) << c.name << ": kept for the next start";
        // Moves the clock so that the next case expects a different time. Without it, the value
        // kept in the settings by the previous case would be harder to tell from a new one.
        scheduler_.advance(60);
    }
}

TEST_F(ServerAppUpdaterTest, NoAnswerFailsWithoutMovingTheLastCheck) {
    std::string gone;
    {
        // The server lives only for this block. Its address is copied out first, so the check goes
        // to a loopback address where it no longer answers.
        ProductServer stopped;
        gone = stopped.baseURL();
    }
    auto updater = makeUpdater(tolva::UpdateServerConfig{tolva::URL::fixed(gone), "AAAA", signer_->publicKeyBase64()});
    checkToTheEnd(*updater);
    EXPECT_EQ(updater->status(), UpdateStatus::failed(unreachable));
    // Contrast with the cases above: without an answer no time is recorded, so the user isn't told
    // that a check took place.
    EXPECT_FALSE(updater->lastCheck());
}

TEST_F(ServerAppUpdaterTest, TheModeIsStoredAtOnceAndReadBackAtTheNextStart) {
    auto updater = makeUpdater();
    EXPECT_EQ(updater->mode(), tolva::UpdateCheck::Mode::automatic);
    QSignalSpy changes(updater.get(), &AppUpdater::modeChanged);
    updater->setMode(tolva::UpdateCheck::Mode::manual);
    // Setting the same mode again must stay silent, hence one signal for two calls.
    updater->setMode(tolva::UpdateCheck::Mode::manual);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(makeUpdater()->mode(), tolva::UpdateCheck::Mode::manual);

    // Writes an unknown mode behind the updater's back. The temporary QSettings ends with the
    // statement, and QSettings objects on the same file within a process see each other's changes,
    // so the next updater reads it and falls back to automatic.
    QSettings(QString::fromStdString((folder_ / "defaults.ini").string()), QSettings::IniFormat)
        .setValue(ServerAppUpdater::modeKey, "sometimes");
    EXPECT_EQ(makeUpdater()->mode(), tolva::UpdateCheck::Mode::automatic);
}

// ---- Downloads ----

class ServerAppUpdaterDownloadTest : public ServerAppUpdaterTest {
protected:
    tolva::AppRelease release(const std::string& path, const std::string& sha256) const {
        return {.version = tolva::AppVersion{{2, 1, 0}},
                .build = 210,
                .url = tolva::URL::fixed(server_.baseURL() + path),
                .sha256 = sha256};
    }
    // Lists the temporary folder as well as Downloads, so a leftover partial file shows up in the
    // result. A folder not created yet is skipped, because directory_iterator throws on a missing
    // path.
    std::vector<fs::path> downloads() const {
        std::vector<fs::path> files;
        for (const auto& folder : {folder_ / "Downloads", folder_ / "temporary"}) {
            if (!fs::exists(folder)) continue;
            for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
        }
        return files;
    }
    // The status must turn to downloading inside download(), before the background work has run.
    // No clock is advanced, as a download has no minimum time on screen.
    void downloadToTheEnd(AppUpdater& updater, const tolva::AppRelease& offered) {
        updater.download(offered);
        EXPECT_EQ(updater.status(), UpdateStatus::downloading(0));
        work_.drain();
    }

    const std::string package = "!<arch>\ndebian-binary   the package's bytes";
};

TEST_F(ServerAppUpdaterDownloadTest, AMatchingPackageGoesToDownloadsAndIsOpened) {
    server_.answer("/Vigila.deb", package);
    const auto offered = release("/Vigila.deb", tolva::SHA256::hexDigest(package));
    auto updater = makeUpdater();
    for (int round = 0; round < 2; ++round) {  // a second download of the version replaces the first
        downloadToTheEnd(*updater, offered);
        EXPECT_EQ(updater->status(), UpdateStatus::available(offered, Kind::minor));
    }
    // The name is built from the release's version, not from the Vigila.deb in its URL. Both
    // rounds end at this one path, so the file is opened twice but exists once.
    const auto placed = folder_ / "Downloads" / "Vigila-2.1.0.deb";
    EXPECT_EQ(readText(placed), package);
    EXPECT_EQ(opened_, (std::vector<fs::path>{placed, placed}));
    EXPECT_EQ(downloads(), std::vector<fs::path>{placed}) << "no temporary file is left";
}

TEST_F(ServerAppUpdaterDownloadTest, APackageThatDoesNotMatchOrDoesNotArriveLeavesNoFile) {
    std::string gone;
    {
        ProductServer stopped;
        gone = stopped.baseURL();
    }
    server_.answer("/Vigila.deb", package);
    server_.answer("/missing.deb", "not found", 404);
    const auto digest = tolva::SHA256::hexDigest(package);
    // The first two cases receive bytes that aren't the announced package: one has a digest of the
    // right length that isn't the package's, the other a 404 page. The third gets no answer, so
    // its sentence blames the connection instead.
    const std::pair<tolva::AppRelease, std::string> cases[] = {
        {release("/Vigila.deb", std::string(64, '0')),
         "The download didn’t match the release Vigila’s server announced, so it was deleted."},
        {release("/missing.deb", digest),
         "The download didn’t match the release Vigila’s server announced, so it was deleted."},
        {{.version = tolva::AppVersion{{2, 1, 0}}, .url = tolva::URL::fixed(gone + "/Vigila.deb"), .sha256 = digest},
         "The download failed. Check your internet connection and try again."},
    };
    for (const auto& [offered, sentence] : cases) {
        auto updater = makeUpdater();
        downloadToTheEnd(*updater, offered);
        EXPECT_EQ(updater->status(), UpdateStatus::failed(sentence)) << offered.url.string();
        EXPECT_TRUE(downloads().empty()) << offered.url.string();
    }
    // The list is shared by all three updaters, so one look after the loop covers every case.
    EXPECT_TRUE(opened_.empty());
}

TEST_F(ServerAppUpdaterDownloadTest, WithoutADownloadsFolderTheDownloadFails) {
    server_.answer("/Vigila.deb", package);
    // A plain file takes the folder's name, so the folder can't be created. The package itself
    // arrives and matches its digest, which leaves placing it as the step that fails. downloads()
    // isn't used here because directory_iterator would throw on a file.
    std::ofstream(folder_ / "Downloads") << "a file where the folder should be";
    auto updater = makeUpdater();
    downloadToTheEnd(*updater, release("/Vigila.deb", tolva::SHA256::hexDigest(package)));
    EXPECT_EQ(updater->status(),
              UpdateStatus::failed("The download failed. Check your internet connection and try again."));
    EXPECT_TRUE(opened_.empty());
}

}  // namespace
}  // namespace sentora
