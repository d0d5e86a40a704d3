/*
 * Keeps the enabled shields' block lists as files, turns them into one hashed set, and sends its
 * encoded form to the extension client. A start or a change of choices first loads the files
 * already there; if they are stale, runUpdates() fetches each source in the background,
 * finishUpdate() notes the failures, and scheduleReload() builds a new set that install() puts in
 * place. Three members keep overlapping work apart: updating_ allows one download run at a time,
 * generation_ lets only the newest load in, and alive_ stops callbacks from touching a destroyed
 * service.
 */
#include "parental/ShieldListService.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

#include "Log.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "http/HTTPClient.h"
#include "link/ExtensionClient.h"
#include "locale/LocaleFormat.h"
#include "rules/RuleStore.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/PeriodicLoop.h"
#include "scheduling/Scheduler.h"
#include "shields/BlocklistParser.h"

namespace sentora {
namespace {

using tolva::Shield;
using tolva::ShieldSource;

// The download, the staleness check and the reload all find a list through this one path, so they
// must keep sharing it.
std::filesystem::path fileOf(const DownloadFolder& cache, const ShieldSource& source) {
    return cache.file(source.id + ".txt");
}

// Why the download failed, or nothing when the source's file now holds the new list. Blocking:
// it runs away from the GUI thread.
std::optional<std::string> download(tolva::HTTPClient& http, const tolva::URL& url, const DownloadFolder& cache,
                                    const std::filesystem::path& file) {
    // The size limit is 256 << 20, or 268,435,456 bytes.
    const tolva::HTTPClientRequest request{.url = url,
                                           .headers = {{"User-Agent", ShieldListService::userAgent}},
                                           .timeout = ShieldListService::timeout,
                                           .maxResponseBytes = ShieldListService::maxBodyBytes};
    const auto answer = http.send(request);
    if (!answer) return answer.error().message;
    // Only a plain 200 will do: a 206, for instance, would carry just part of a list.
    if (answer->status != 200) return "status " + std::to_string(answer->status);
    const std::string_view text(reinterpret_cast<const char*>(answer->body.data()), answer->body.size());
    if (!tolva::unicode::isValidUTF8(text)) return std::string("not UTF-8 text");
    if (tolva::text::looksLikeMarkup(text)) return std::string("a page, not a list");
    // The parsed names are used only for this check. The raw bytes are what is stored, and the
    // reload parses them again.
    if (tolva::BlocklistParser::parse(text).empty()) return std::string("no names");
    if (auto replaced = cache.replace(file, answer->body); !replaced) return replaced.error();
    return std::nullopt;
}

template <class Range>
bool holds(const Range& range, const typename Range::value_type& value) {
    return std::ranges::find(range, value) != std::ranges::end(range);
}

}  // namespace

// The result of one load, built away from the GUI thread and then moved into the service by
// install(). The set is encoded there too, which spares the GUI thread that work. The dates hold
// the oldest file time per shield, with no entry where no file could be read.
struct ShieldListService::Loaded {
    tolva::ShieldSet set;
    std::vector<std::uint8_t> file;
    std::map<Shield, tolva::Date> dates;
};

ShieldListService::ShieldListService(RuleStore* rules, Scheduler& scheduler, Setup setup, QObject* parent)
    : ShieldService(rules, parent), scheduler_(scheduler), setup_(std::move(setup)) {
    if (setup_.cacheFolder) cache_.emplace(*setup_.cacheFolder);
    // Until the first load is installed, currentShieldFile() returns the encoding of an empty set
    // rather than no bytes at all.
    currentFile_ = current_.encode();
}

ShieldListService::~ShieldListService() {
    if (loop_) loop_->cancel();
}

std::optional<tolva::URL> ShieldListService::publishersAddress(const ShieldSource& source) {
    return tolva::URL::parse(source.url);
}

ShieldListService::AddressOf ShieldListService::under(const std::string& base) {
    return [base](const ShieldSource& source) { return tolva::URL::parse(base + "/shields/" + source.id + ".txt"); };
}

// Shields with sources x, y and y, z give x, y, z: the first occurrence of an ID keeps its place.
// Without this, one update would fetch y twice and two jobs would write the same file.
std::vector<ShieldSource> ShieldListService::sources(std::span<const Shield> shields) {
    std::vector<ShieldSource> all;
    for (const auto shield : shields) {
        const auto& own = tolva::Shields::sources(shield);
        all.insert(all.end(), own.begin(), own.end());
    }
    if (std::ranges::any_of(shields, tolva::Shields::activatesBypassGuard)) {
        all.push_back(tolva::Shields::bypassGuardSource());
    }
    std::vector<ShieldSource> once;
    for (auto& source : all) {
        if (std::ranges::find(once, source.id, &ShieldSource::id) == once.end()) once.push_back(std::move(source));
    }
    return once;
}

void ShieldListService::start() {
    // Loads the files from earlier runs at once, so the filter need not wait for a download.
    scheduleReload({});
    // A second call replaces the loop instead of leaving two running.
    if (loop_) loop_->cancel();
    std::weak_ptr<bool> alive = alive_;
    loop_ = PeriodicLoop::start(scheduler_, 0, checkPeriod, [this, alive](PeriodicLoop::Done done) {
        // The empty case is tested on its own because listsAreStale() returns true when no shield
        // is enabled. The alive test comes first, as the others use the service.
        if (alive.expired() || enabledShields().empty() || !listsAreStale()) return done();
        runUpdates(std::move(done));
    });
}

bool ShieldListService::listsAreStale() const {
    if (!cache_) return true;
    std::optional<tolva::Date> oldest;
    for (const auto& source : sources(enabledShields())) {
        const auto file = fileOf(*cache_, source);
        std::error_code error;
        if (!std::filesystem::exists(file, error)) return true;
        // The oldest file decides: with files 2 and 21 hours old the age is 75,600 seconds, over
        // the limit of 72,000, so all sources are fetched again. A failed download leaves its old
        // file and date, so the next check tries again.
        if (const auto date = DownloadFolder::modified(file); date && (!oldest || *date < *oldest)) oldest = date;
    }
    if (!oldest) return true;
    return scheduler_.now().secondsSince(*oldest) > staleAfter;
}

void ShieldListService::choicesApplied() {
    scheduleReload({});
    if (listsAreStale()) runUpdates();
}

void ShieldListService::runUpdates(Done done) {
    if (!done) done = [] {};
    if (!rules()) return done();
    // A call during a run only leaves a note for that run, and its own done is called at once, not
    // when the run ends.
    if (updating_) {
        updateAgain_ = true;
        return done();
    }
    setUpdating(true);
    updateAgain_ = false;
    auto again = std::make_shared<std::function<void()>>();
    std::weak_ptr<bool> alive = alive_;
    *again = [this, alive, done, again] {
        if (alive.expired()) return done();
        // Both conditions are needed. A choice made during the run may have added a source without
        // a file, which calls for another round; if the files are fresh by now, the note is
        // dropped.
        if (updateAgain_ && listsAreStale()) {
            updateAgain_ = false;
            return update(*again);
        }
        setUpdating(false);
        // The loop ends here, so the function no longer holds itself.
        auto finished = done;
        *again = nullptr;
        finished();
    };
    update(*again);
}

void ShieldListService::update(Done done) {
    const auto wanted = sources(enabledShields());
    if (wanted.empty()) return done();
    // With nothing to download with, each wanted source is reported as failed, and finishUpdate()
    // still reloads whatever files there are.
    if (!cache_ || !setup_.http || !setup_.background) {
        std::vector<std::string> failed;
        for (const auto& source : wanted) failed.push_back(source.name);
        finishUpdate(std::move(failed));
        return done();
    }
    struct Round {
        std::size_t waiting;
        std::vector<std::string> failed;
    };
    // The count is complete before the first job starts, so an early finish cannot end the round.
    // With three sources it goes 3, 2, 1, 0, and only the last callback calls finishUpdate(). The
    // round has no lock, so the callbacks must all run on one thread.
    auto round = std::make_shared<Round>(Round{wanted.size(), {}});
    std::weak_ptr<bool> alive = alive_;
    for (const auto& source : wanted) {
        const auto address = setup_.addressOf(source);
        // The job captures copies and not the service, so it can finish even after the service is
        // gone.
        auto fetch = [http = setup_.http, cache = *cache_, address, file = fileOf(*cache_, source)] {
            if (!address) return std::optional<std::string>("no address");
            return download(*http, *address, cache, file);
        };
        setup_.background->run(
            std::move(fetch), [this, alive, round, done, name = source.name](std::optional<std::string> failure) {
                if (alive.expired()) return;
                if (failure) {
                    tolva::platform::logger("shields")->error("shield list failed: {} ({})", name, *failure);
                    round->failed.push_back(name);
                }
                if (--round->waiting > 0) return;
                finishUpdate(std::move(round->failed));
                done();
            });
    }
}

void ShieldListService::finishUpdate(std::vector<std::string> failed) {
    if (failed.empty()) {
        setLastError(std::nullopt);
    } else {
        auto sorted = failed;
        // Names arrive in the order the downloads ended. Sorting gives the same failures the same
        // text, so setLastError() sees no change and emits nothing.
        std::ranges::sort(sorted);
        // Followed by the names of blocklists that failed to download.
        const auto names = tolva::LocaleFormat::list(sorted, tolva::Locale::current());
        setLastError(
            tolva::localizedFormat("Couldn't update: %@", {names.value_or(tolva::text::joined(sorted, ", "))}));
    }
    // Reloads after failures too, since other sources of the round may have new files and the
    // failed names belong in the status.
    scheduleReload({failed.begin(), failed.end()});
}

void ShieldListService::scheduleReload(std::set<std::string> failed) {
    // Numbered when the load begins, not when it ends: if loads 5 and 6 overlap and 5 ends last,
    // install() finds generation_ at 6 and drops it.
    const auto generation = ++generation_;
    auto shields = enabledShields();
    // Works on copies of the cache, shields and name function, as it may run off the GUI thread; a
    // curatedNames function given in the setup must allow for that.
    auto load = [cache = cache_, shields, curated = setup_.curatedNames] {
        Loaded loaded;
        tolva::ShieldSet::Lists lists;
        for (const auto shield : shields) {
            auto names = curated ? curated(shield) : std::vector<std::string>{};
            std::optional<tolva::Date> oldest;
            for (const auto& source : tolva::Shields::sources(shield)) {
                if (!cache) break;
                const auto file = fileOf(*cache, source);
                const auto text = DownloadFolder::readText(file);
                // A file that is missing or unreadable is passed over, and the shield still gets a
                // list from its curated names and other sources.
                if (!text) continue;
                auto parsed = tolva::BlocklistParser::parse(*text);
                names.insert(names.end(), std::make_move_iterator(parsed.begin()),
                             std::make_move_iterator(parsed.end()));
                // The shield is dated by its oldest file: sources 3 and 15 hours old show as 15.
                if (const auto date = DownloadFolder::modified(file); date && (!oldest || *date < *oldest))
                    oldest = date;
            }
            lists.emplace(shield, tolva::DomainHashSet::fromNames(names));
            if (oldest) loaded.dates.emplace(shield, *oldest);
        }
        tolva::DomainHashSet guard;
        if (cache && std::ranges::any_of(shields, tolva::Shields::activatesBypassGuard)) {
            if (const auto text = DownloadFolder::readText(fileOf(*cache, tolva::Shields::bypassGuardSource()))) {
                guard = tolva::DomainHashSet::fromNames(tolva::BlocklistParser::parse(*text));
            }
        }
        loaded.set = tolva::ShieldSet(std::move(lists), std::move(guard));
        loaded.file = loaded.set.encode();
        return std::make_shared<Loaded>(std::move(loaded));
    };
    std::weak_ptr<bool> alive = alive_;
    auto back = [this, alive, generation, shields, failed = std::move(failed)](std::shared_ptr<Loaded> loaded) {
        if (!alive.expired()) install(generation, shields, failed, std::move(*loaded));
    };
    if (setup_.background) {
        setup_.background->run(std::move(load), std::move(back));
    } else {
        // Without background work the load runs right here and is installed before this method
        // returns.
        back(load());
    }
}

void ShieldListService::install(std::int64_t generation, const std::vector<Shield>& shields,
                                const std::set<std::string>& failed, Loaded loaded) {
    // A newer load is on its way: this one is out of date.
    if (generation != generation_) return;
    // Set and encoded file are replaced together before any signal, so a listener reads a matching
    // pair.
    current_ = std::move(loaded.set);
    currentFile_ = std::move(loaded.file);
    StatusMap status;
    // These are the shields the load was begun with, so the status describes the installed set,
    // and a shield since turned off loses its entry.
    for (const auto shield : shields) {
        Status entry;
        if (const auto list = current_.lists().find(shield); list != current_.lists().end()) {
            entry.names = static_cast<int>(list->second.hashes.size());
        }
        if (const auto date = loaded.dates.find(shield); date != loaded.dates.end()) entry.updated = date->second;
        for (const auto& source : tolva::Shields::sources(shield)) {
            // Failures are matched by source name, so a source shared by two shields is noted
            // under both.
            if (failed.contains(source.name)) entry.failed.push_back(source.name);
        }
        status.emplace(shield, std::move(entry));
    }
    Q_EMIT currentChanged();
    if (status != status_) {
        status_ = std::move(status);
        Q_EMIT statusChanged();
    }
    // Without a rule store or client nothing is sent, but the file stays available through
    // currentShieldFile().
    if (auto* link = rules() ? rules()->extensionClient() : nullptr) link->sendShields(currentFile_);
}

void ShieldListService::setUpdating(bool updating) {
    // The new value is stored before the signal, so a listener that asks updating() gets it.
    if (std::exchange(updating_, updating) != updating) Q_EMIT updatingChanged();
}

void ShieldListService::setLastError(std::optional<std::string> error) {
    if (lastError_ == error) return;
    lastError_ = std::move(error);
    Q_EMIT lastErrorChanged();
}

}  // namespace sentora
