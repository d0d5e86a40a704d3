/*
 * Holds the blocked list in file_, writes it to the shared folder after a change and uploads it
 * from a background job. A change runs through add() or remove(), save() and start(), and sync()
 * follows when the delay is over. pending_ is the one waiting timer, shared by first uploads and
 * retries, and generation_ decides which sync's answer still counts. The browser's state is apart
 * from this: it is read from files when refreshBrowserState() is called.
 */
#include "parental/PageListService.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "KernelFiles.h"
#include "Log.h"
#include "foundation/InternetDateTime.h"
#include "foundation/URL.h"
#include "parental/ParentalClient.h"
#include "scheduling/BackgroundWork.h"
#include "shields/BlockedPageKey.h"
#include "shields/BlockedPagesShared.h"

namespace sentora {
namespace {

// The status file is written by the native host, which any page of the browser can start: it is
// read as the small plain file it should be.
constexpr std::size_t statusFileLimit = 64 * 1024;

// No failure means that both the upload and the settings fetch went through. The key count is
// carried along for the log.
struct SyncOutcome {
    std::optional<ParentalClient::Failure> failure;
    std::size_t keys = 0;
};

}  // namespace

PageListService::PageListService(Scheduler& scheduler, Setup setup, QObject* parent)
    : scheduler_(scheduler), setup_(std::move(setup)) {
    setParent(parent);
    // The constructor just reads the list; nothing is uploaded until start() is called or a page
    // changes.
    if (auto loaded = tolva::BlockedPagesShared::load(setup_.container)) {
        file_ = std::move(*loaded);
    } else {
        tolva::platform::logger("blocked-pages")->error("reading blocked pages: {}", loaded.error().message);
    }
}

PageListService::~PageListService() { pending_.cancel(); }

std::vector<tolva::BlockedPage> PageListService::pages() const {
    auto pages = file_.pages;
    // Sorts a copy, so the order in file_ stays as it is; pages added at the same moment keep
    // their order there.
    std::ranges::stable_sort(pages, std::ranges::greater{}, &tolva::BlockedPage::added);
    return pages;
}

void PageListService::start() {
    // Each call restarts the wait. Changes at 0, 0.3 and 0.5 s end in one sync at about 1.1 s. A
    // waiting retry is replaced in the same way.
    pending_.cancel();
    std::weak_ptr<bool> alive = alive_;
    pending_ = scheduler_.after(syncDelay, [this, alive] {
        if (!alive.expired()) sync();
    });
}

BlockedPagesService::AddResult PageListService::add(std::string_view typed) {
    const auto key = tolva::BlockedPageKey::normalize(typed);
    if (!key) return AddResult::notAPage;
    // Refused before file_ is touched, so a bare host never enters the list.
    if (tolva::BlockedPageKey::isHostOnly(*key)) return AddResult::wholeSite;
    const auto added = tolva::BlockedPagesShared::add(typed, scheduler_.now(), file_);
    Q_EMIT pagesChanged();
    if (!added) return AddResult::alreadyBlocked;
    save();
    return AddResult::added;
}

void PageListService::remove(std::string_view typed) {
    if (!tolva::BlockedPagesShared::remove(typed, file_)) return;
    Q_EMIT pagesChanged();
    save();
}

void PageListService::save() {
    // A failed write is logged and the upload still follows, because sync() takes the list from
    // memory.
    if (auto saved = tolva::BlockedPagesShared::save(file_, setup_.container); !saved) {
        tolva::platform::logger("blocked-pages")->error("saving blocked pages: {}", saved.error().message());
    }
    start();
}

void PageListService::sync() {
    const auto keys = tolva::BlockedPagesShared::matchList(file_.pages);
    // With any of these missing there is no server to sync with. That is the resting state, not a
    // failure, so the user sees no error.
    if (!setup_.server || !setup_.server->isConfigured() || !setup_.http || !setup_.background) {
        setSyncState({});
        return;
    }
    syncRuns_ += 1;
    // If sync 2 begins while sync 1 is still out, the answer to 1 finds generation_ at 2 and is
    // dropped. Even its failure then neither shows nor schedules a retry.
    const auto generation = ++generation_;
    setSyncState({SyncState::Kind::starting, {}});
    ParentalClient client(*setup_.server, setup_.http);
    // Client and keys are copied in, so the job never reads members that the GUI thread may be
    // changing.
    auto run = [client, keys]() -> SyncOutcome {
        if (auto uploaded = client.uploadPages(keys); !uploaded) return {uploaded.error(), keys.size()};
        // Asked for after the upload succeeded and used just as a check. A failure here fails the
        // whole sync, so the tag is not stored.
        const auto settings = client.fetchPIRSettings();
        if (!settings) return {settings.error(), keys.size()};
        // The look-up server's address must be one for the settings to be of use.
        if (!tolva::URL::parse(settings->server)) {
            return {ParentalClient::Failure{ParentalClient::Failure::Kind::badAnswer}, keys.size()};
        }
        return {std::nullopt, keys.size()};
    };
    std::weak_ptr<bool> alive = alive_;
    setup_.background->run(std::move(run), [this, alive, generation, keys](SyncOutcome outcome) {
        if (alive.expired() || generation != generation_) return;
        const auto log = tolva::platform::logger("blocked-pages");
        if (outcome.failure) {
            log->error("blocked pages: the upload of {} keys failed", outcome.keys);
            setSyncState({SyncState::Kind::failed, ParentalClient::message(*outcome.failure)});
            // The retry calls sync() again, which reads the list as it is by then; there is no
            // limit on the number of tries.
            if (ParentalClient::isWorthRetrying(*outcome.failure)) scheduleRetry();
            return;
        }
        log->info("blocked pages: uploaded {} keys", outcome.keys);
        // The tag is made from the keys that were sent, since file_ may have changed while the
        // upload ran.
        setup_.storeTag(tolva::BlockedPagesShared::signature(keys));
        setSyncState({});
    });
}

void PageListService::scheduleRetry() {
    pending_.cancel();
    std::weak_ptr<bool> alive = alive_;
    pending_ = scheduler_.after(retryDelay, [this, alive] {
        if (!alive.expired()) sync();
    });
}

void PageListService::setSyncState(SyncState state) {
    if (syncState_ == state) return;
    syncState_ = std::move(state);
    Q_EMIT syncStateChanged();
}

void PageListService::refreshBrowserState(std::function<void()> done) {
    BrowserState state;
    // One manifest is enough, and a path that cannot be examined counts as absent.
    state.installed = std::ranges::any_of(setup_.hostManifests, [](const std::filesystem::path& manifest) {
        std::error_code error;
        return std::filesystem::is_regular_file(manifest, error);
    });
    if (const auto folder = setup_.container.url()) {
        const auto text = tolva::platform::readUntrustedFile(*folder / statusFileName, statusFileLimit);
        // With exceptions turned off, broken text gives a discarded value and a missing file gives
        // null. Neither is an object, so both leave allowedOnWebsites false and lastSeen empty.
        const auto status = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (status.is_object()) {
            const auto access = status.find("hostAccess");
            // The type is tested before get(), which would throw on a mismatch. A "hostAccess"
            // holding the text "true" therefore counts as no access.
            state.allowedOnWebsites = access != status.end() && access->is_boolean() && access->get<bool>();
            const auto seen = status.find("lastSeen");
            if (seen != status.end() && seen->is_string()) {
                state.lastSeen = tolva::InternetDateTime::parse(seen->get<std::string>());
            }
        }
    }
    // lastSeen is part of the comparison, so a newer report alone also emits the signal.
    if (browser_ != state) {
        browser_ = state;
        Q_EMIT browserChanged();
    }
    // Called last, when browser() already gives the new state.
    if (done) done();
}

}  // namespace sentora
