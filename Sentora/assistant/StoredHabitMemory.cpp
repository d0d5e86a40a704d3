/*
 * Puts the vector collections behind an asynchronous interface: each call becomes a closure on one
 * serial queue, so the collections need no lock here. Calls with an answer go through run(), which
 * does the work on the queue's thread and posts the result to the GUI queue; calls without one go
 * straight to the queue. Because the order is kept, a search sees the hosts indexed by earlier
 * calls. similarDecisions() also races its answer against a timer, so that its caller is not held
 * up by work queued before it.
 */
#include "assistant/StoredHabitMemory.h"

#include "autopilot/FlowFeatures.h"
#include "foundation/ThreadSerialQueue.h"
#include "scheduling/GuiQueue.h"
#include "scheduling/Scheduler.h"

namespace sentora {

StoredHabitMemory::StoredHabitMemory(MemoryCollections::Configuration configuration, Scheduler& scheduler,
                                     std::shared_ptr<GuiQueue> gui)
    : collections_(std::make_shared<MemoryCollections>(std::move(configuration))),
      scheduler_(scheduler),
      gui_(std::move(gui)),
      queue_(std::make_unique<tolva::ThreadSerialQueue>()) {}

StoredHabitMemory::~StoredHabitMemory() = default;

template <class Work, class Done>
void StoredHabitMemory::run(Work work, Done done) {
    // The closure holds its own references to the collections and the GUI queue and never uses
    // `this`, so an answer already posted does not depend on this object still existing. It is
    // mutable because `done` and the result are moved onwards.
    queue_->async([collections = collections_, gui = gui_, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work(*collections);
        gui->post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    });
}

namespace {

// The result of work that gives none.
struct Nothing {};

}  // namespace

void StoredHabitMemory::open(bool allowDownloads, std::function<void()> done) {
    // run() stores what the work returns in a variable, which a void call would not allow, so work
    // without a result returns Nothing and the second closure drops it. An empty `done` is
    // accepted here.
    run(
        [allowDownloads](MemoryCollections& collections) {
            collections.open(allowDownloads);
            return Nothing{};
        },
        [done = std::move(done)](Nothing) {
            if (done) done();
        });
}

void StoredHabitMemory::allPreferences(std::function<void(std::vector<tolva::Preference>)> done) {
    // `done` goes to run() as it is and is called without a check, so it must not be empty. The
    // same holds for both searches and stats().
    run([](MemoryCollections& collections) { return collections.allPreferences(); }, std::move(done));
}

void StoredHabitMemory::indexHost(std::string host, std::optional<std::string> owner, std::string category) {
    // The strings are moved into the closure because the work runs after this call has returned.
    queue_->async([collections = collections_, host = std::move(host), owner = std::move(owner),
                   category = std::move(category)] { collections->indexHost(host, owner, category); });
}

void StoredHabitMemory::searchHosts(std::string query, std::size_t limit, float minimumSimilarity,
                                    std::function<void(std::set<std::string>)> done) {
    run([query = std::move(query), limit, minimumSimilarity](
            MemoryCollections& collections) { return collections.searchHosts(query, limit, minimumSimilarity); },
        std::move(done));
}

void StoredHabitMemory::clearHosts() {
    queue_->async([collections = collections_] { collections->clearHosts(); });
}

void StoredHabitMemory::searchKnowledge(std::string query, std::size_t limit, float minimumSimilarity,
                                        std::function<void(std::vector<std::string>)> done) {
    run([query = std::move(query), limit, minimumSimilarity](
            MemoryCollections& collections) { return collections.searchKnowledge(query, limit, minimumSimilarity); },
        std::move(done));
}

void StoredHabitMemory::rememberPreference(tolva::Preference preference) {
    queue_->async([collections = collections_, preference = std::move(preference)] {
        collections->rememberPreference(preference);
    });
}

void StoredHabitMemory::forgetPreference(tolva::UUID id) {
    queue_->async([collections = collections_, id] { collections->forgetPreference(id); });
}

void StoredHabitMemory::similarDecisions(const tolva::FlowFeatures& features, std::string appName, std::size_t limit,
                                         std::function<void(std::vector<tolva::HabitNeighbour>)> done) {
    // Whichever comes first answers, the neighbours or the end of the wait; the other is dropped.
    struct Race {
        std::function<void(std::vector<tolva::HabitNeighbour>)> done;
        ScheduledTask deadline;
        void answer(std::vector<tolva::HabitNeighbour> neighbours) {
            // The loser of the race finds `done` already emptied and stops here.
            if (!done) return;
            deadline.cancel();
            // `done` is emptied before it is called, so a callback that leads back here cannot
            // answer twice.
            auto answered = std::exchange(done, nullptr);
            answered(std::move(neighbours));
        }
    };
    // Both closures share the race, so it lives on after this function returns. It has no lock:
    // the timer must fire on the GUI thread, where run() delivers the neighbours.
    auto race = std::make_shared<Race>(Race{std::move(done), {}});
    // The timer starts before the work is queued, so time spent behind other operations counts
    // towards the wait. When it wins, the caller gets an empty list; the search still runs and its
    // result is dropped.
    race->deadline = scheduler_.after(similarWait, [race] { race->answer({}); });
    // `features` is captured by copy, since the caller's reference may be gone when the queue
    // reaches this work.
    run([features, appName = std::move(appName),
         limit](MemoryCollections& collections) { return collections.similarDecisions(features, appName, limit); },
        [race](std::vector<tolva::HabitNeighbour> neighbours) { race->answer(std::move(neighbours)); });
}

void StoredHabitMemory::remember(tolva::DecisionRecord record, std::function<void()> done) {
    run(
        [record = std::move(record)](MemoryCollections& collections) {
            collections.remember(record);
            return Nothing{};
        },
        [done = std::move(done)](Nothing) {
            if (done) done();
        });
}

void StoredHabitMemory::forgetAll(std::function<void()> done) {
    run(
        [](MemoryCollections& collections) {
            collections.forgetAll();
            return Nothing{};
        },
        [done = std::move(done)](Nothing) {
            if (done) done();
        });
}

void StoredHabitMemory::stats(std::function<void(Stats)> done) {
    run(
        [](MemoryCollections& collections) {
            // Both figures are read within one operation, so no other queued work can change the
            // collections between them.
            return Stats{collections.habits(), static_cast<std::int64_t>(collections.records().size())};
        },
        std::move(done));
}

}  // namespace sentora
