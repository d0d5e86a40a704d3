/*
 * Asks the release server whether a newer signed version exists and, on request, fetches its
 * package into the Downloads folder. check() and download() each set a status first, run the
 * network work in the background on copies of what it needs, and come back through a callback that
 * holds a weak pointer to the updater. Status changes go through setStatus(), which sends the
 * signals. A release counts only after its signature verifies, and a package is moved into place
 * only after its SHA-256 matches that release.
 */
#include "updates/ServerAppUpdater.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <stdlib.h>
#include <unistd.h>

#include <QPointer>
#include <variant>

#include "Log.h"
#include "MappedFile.h"
#include "foundation/Base64.h"
#include "foundation/Localization.h"
#include "http/HTTPClient.h"
#include "json/FieldCoding.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/Scheduler.h"
#include "scheduling/StoredDate.h"
#include "updates/SignedRelease.h"

namespace sentora {

// The release endpoint's answer: a signed payload and its signature, both in base64.
struct SignedReleaseAnswer {
    std::string token;
    std::string signature;
};

}  // namespace sentora

namespace tolva {
TOLVA_JSON_DECLARE_CODING(sentora::SignedReleaseAnswer);
}

TOLVA_JSON_DEFINE_CODING(sentora::SignedReleaseAnswer,
                         tolva::JSON::fields<sentora::SignedReleaseAnswer>(
                             tolva::JSON::field("token", &sentora::SignedReleaseAnswer::token),
                             tolva::JSON::field("signature", &sentora::SignedReleaseAnswer::signature)));

namespace sentora {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A static local is initialized once even when two threads arrive together, which matters because
// fetchPackage() logs from the background.
auto& log() {
    static const auto logger = tolva::platform::logger("app-update");
    return logger;
}

std::string unreachableSentence() {
    return tolva::localized("Vigila’s server couldn’t be reached. Check your internet connection.");
}
std::string unverifiableSentence() {
    return tolva::localized("Vigila’s server gave an answer it couldn’t verify. Try again later.");
}
std::string downloadFailedSentence() {
    return tolva::localized("The download failed. Check your internet connection and try again.");
}
std::string mismatchSentence() {
    return tolva::localized("The download didn’t match the release Vigila’s server announced, so it was deleted.");
}

// The release in a signed answer of the release endpoint; nothing unless it verifies.
std::optional<tolva::AppRelease> verifiedRelease(const Bytes& body, const Bytes& key) {
    const auto answer = tolva::JSON::decode<SignedReleaseAnswer>(body);
    if (!answer) return std::nullopt;
    // The signature is checked over the decoded token bytes, not over their base64 text. Bad JSON,
    // bad base64 and a failed check all end in nullopt, so the caller cannot tell them apart.
    const auto token = tolva::Base64::decode(answer->token);
    const auto signature = tolva::Base64::decode(answer->signature);
    if (!token || !signature) return std::nullopt;
    return tolva::SignedRelease::verify(*token, *signature, key);
}

// Writes an answer's body to an open file as it arrives, whatever its status.
class FileReceiver final : public tolva::HTTPStreamReceiver {
public:
    // Borrows the descriptor: fetchPackage() opens and closes it.
    explicit FileReceiver(int descriptor) : descriptor_(descriptor) {}
    bool receiveStatus(int) override { return true; }
    bool receiveBytes(std::span<const std::uint8_t> bytes) override {
        // write() may take fewer bytes than offered, so the rest is offered again: 1000 bytes with
        // 600 written leaves 400. An interrupted call is repeated; any other failure, or a write
        // of nothing, sets failed_ and returns false.
        while (!bytes.empty()) {
            const auto written = ::write(descriptor_, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return failed_ = true, false;
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
        return true;
    }
    bool failed() const { return failed_; }

private:
    int descriptor_;
    bool failed_ = false;
};

// Either the package's place in the Downloads folder, or the sentence of why it is not there.
using Placed = std::variant<fs::path, std::string>;

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

// Off the GUI thread: the package fetched into a temporary file, checked and moved in place.
Placed fetchPackage(tolva::HTTPClient& http, const tolva::AppRelease& release, const fs::path& temporaryFolder,
                    const std::optional<fs::path>& downloadsFolder) {
    std::error_code error;
    fs::create_directories(temporaryFolder, error);
    std::string pattern = (temporaryFolder / "Vigila-download-XXXXXX").string();
    // mkstemp() creates the file and writes its real name over the six X's, so pattern must be a
    // writable string and is the path only after this call. It also fails when the folder could
    // not be made, which is why that error is not tested above.
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) return downloadFailedSentence();
    const fs::path temporary = pattern;
    FileReceiver receiver(descriptor);
    const auto transfer = http.stream(tolva::HTTPClientRequest{.url = release.url}, receiver);
    // Closed on both outcomes, before anything is tested. A write error can first show up at
    // close, so that result counts as well.
    const bool closed = ::close(descriptor) == 0;
    // A part of a package is of no use to anyone: it goes with the failure.
    if (!transfer || receiver.failed() || !closed) {
        log()->error("the download of {} failed: {}", release.url.withoutQuery(),
                     transfer ? "the file could not be written" : transfer.error().message);
        removeQuietly(temporary);
        return downloadFailedSentence();
    }
    {
        // The mapping object lives only in this block, so it is gone before the file is moved.
        const auto file = tolva::platform::MappedFile::open(temporary);
        if (!file) {
            removeQuietly(temporary);
            return downloadFailedSentence();
        }
        if (!tolva::UpdateCheck::verifyDownload(file->bytes(), release.sha256)) {
            removeQuietly(temporary);
            return mismatchSentence();
        }
    }
    if (downloadsFolder) fs::create_directories(*downloadsFolder, error);
    if (!downloadsFolder || error) {
        removeQuietly(temporary);
        return downloadFailedSentence();
    }
    const auto destination = *downloadsFolder / ServerAppUpdater::packageName(release.version);
    removeQuietly(destination);
    fs::rename(temporary, destination, error);
    // The temporary folder may lie on another file system.
    if (error == std::errc::cross_device_link) {
        error.clear();
        fs::copy_file(temporary, destination, fs::copy_options::overwrite_existing, error);
        removeQuietly(temporary);
    }
    if (error) {
        removeQuietly(temporary);
        return downloadFailedSentence();
    }
    return destination;
}

}  // namespace

// What the release endpoint gave: no answer, or a status and a body.
struct ServerAppUpdater::Answer {
    bool reached = false;
    int status = 0;
    Bytes body;
};

ServerAppUpdater::ServerAppUpdater(Scheduler& scheduler, Setup setup, QObject* parent)
    : AppUpdater(parent), scheduler_(scheduler), setup_(std::move(setup)) {
    if (!setup_.defaults) setup_.defaults = std::make_unique<QSettings>();
    lastCheck_ = StoredDate::read(*setup_.defaults, lastCheckKey);
    const auto stored = setup_.defaults->value(QString::fromLatin1(modeKey)).toString();
    // Only the stored word "manual" selects manual; a missing or unknown value gives automatic.
    mode_ = stored == QLatin1String("manual") ? tolva::UpdateCheck::Mode::manual : tolva::UpdateCheck::Mode::automatic;
}

ServerAppUpdater::~ServerAppUpdater() = default;

std::string ServerAppUpdater::packageName(const tolva::AppVersion& version) {
    return "Vigila-" + version.description() + ".deb";
}

void ServerAppUpdater::setMode(tolva::UpdateCheck::Mode mode) {
    // Written before the comparison, so choosing the mode that is already in force by default is
    // stored too.
    setup_.defaults->setValue(QString::fromLatin1(modeKey), QString::fromUtf8(tolva::rawValue(mode).data()));
    if (mode == mode_) return;
    mode_ = mode;
    Q_EMIT modeChanged();
}

// Gives nothing when the server is absent, not configured or has no key, or when the key does not
// decode. check() then sends no request, as no answer could be verified.
std::optional<std::vector<std::uint8_t>> ServerAppUpdater::releaseKey() const {
    const auto& server = setup_.server;
    if (!server || !server->isConfigured() || !server->releasePublicKey) return std::nullopt;
    return tolva::Base64::decode(*server->releasePublicKey);
}

// Calls done also when there is nothing to report: a check already running, no key, or an updater
// destroyed meanwhile.
void ServerAppUpdater::check(std::function<void()> done) {
    if (isChecking()) return done();
    auto key = releaseKey();
    if (!key) return done();
    setStatus({UpdateStatus::State::checking});
    // Keeps the checking state for at least minimumCheckingSeconds. With a minimum of 1 second, an
    // answer after 0.3 waits another 0.7, and one after 2 seconds waits 0.
    const double deadline = scheduler_.uptime() + minimumCheckingSeconds;
    QPointer<ServerAppUpdater> weak(this);
    auto request = tolva::HTTPClientRequest{.url = setup_.server->appending("v1/release")};
    setup_.background->run(
        [http = setup_.http, request = std::move(request)] {
            Answer answer;
            if (auto response = http->send(request)) {
                answer = {true, response->status, std::move(response->body)};
            }
            return answer;
        },
        [weak, deadline, key = std::move(*key), done = std::move(done)](const Answer& answer) {
            if (!weak) return done();
            // The wait is on the scheduler, which outlives the updater; the updater may not.
            const double wait = std::max(0.0, deadline - weak->scheduler_.uptime());
            weak->scheduler_.after(wait, [weak, answer, key, done] {
                // Tested again because the updater may be destroyed during the wait. done comes
                // last, so it finds the new status.
                if (weak) weak->answered(answer, key);
                done();
            });
        });
}

void ServerAppUpdater::answered(const Answer& answer, const std::vector<std::uint8_t>& key) {
    if (!answer.reached) return setStatus(UpdateStatus::failed(unreachableSentence()));
    // Any answer counts as a check, even one that fails below; an unreached server leaves the last
    // date as it was.
    setLastCheck(scheduler_.now());
    if (answer.status == 404) return setStatus({UpdateStatus::State::upToDate});
    if (answer.status == 200) {
        if (const auto release = verifiedRelease(answer.body, key)) {
            const auto outcome = tolva::UpdateCheck::outcome(*release, setup_.version, setup_.build);
            if (const auto* update = outcome.update()) {
                return setStatus(UpdateStatus::available(update->release, update->kind));
            }
            return setStatus({UpdateStatus::State::upToDate});
        }
    }
    // Reached by a status other than 200 and 404, and by a 200 whose body does not verify.
    log()->error("release answer not signed by Vigila (HTTP {})", answer.status);
    setStatus(UpdateStatus::failed(unverifiableSentence()));
}

void ServerAppUpdater::download(const tolva::AppRelease& release) {
    setStatus(UpdateStatus::downloading(0));
    QPointer<ServerAppUpdater> weak(this);
    setup_.background->run(
        [http = setup_.http, release, temporary = setup_.temporaryFolder, downloads = setup_.downloadsFolder] {
            return fetchPackage(*http, release, temporary, downloads);
        },
        [weak, release](const Placed& placed) {
            if (!weak) return;
            if (const auto* sentence = std::get_if<std::string>(&placed)) {
                return weak->setStatus(UpdateStatus::failed(*sentence));
            }
            // When changeKind() gives nothing, the update is announced as a fix.
            const auto kind = tolva::AppVersion::changeKind(weak->setup_.version, release.version)
                                  .value_or(tolva::AppVersion::Kind::fix);
            // Back to available before the package is opened, so the status no longer says
            // downloading by then.
            weak->setStatus(UpdateStatus::available(release, kind));
            if (weak->setup_.open) weak->setup_.open(std::get<fs::path>(placed));
        });
}

// Compares isChecking() from before and after the change, so checkingChanged goes out only when it
// flips: checking to failed sends both signals, downloading to available just statusChanged.
void ServerAppUpdater::setStatus(UpdateStatus status) {
    if (status == status_) return;
    const bool wasChecking = isChecking();
    status_ = std::move(status);
    Q_EMIT statusChanged();
    if (wasChecking != isChecking()) Q_EMIT checkingChanged();
}

void ServerAppUpdater::setLastCheck(tolva::Date when) {
    StoredDate::write(*setup_.defaults, lastCheckKey, when);
    if (lastCheck_ == when) return;
    lastCheck_ = when;
    Q_EMIT lastCheckChanged();
}

}  // namespace sentora
