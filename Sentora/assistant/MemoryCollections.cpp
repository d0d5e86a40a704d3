/*
 * Keeps decisions, built-in knowledge, hosts and preferences as embedded texts in vector
 * collections of one database, and searches them by similarity. open must come first: it picks the
 * embedder, loads the decisions and indexes the knowledge, and without an embedder the other
 * operations store nothing and find nothing. Decisions are also held in records_, from which
 * habits_ is rebuilt after loading and after each new decision. Store and embedding failures are
 * logged or turn into empty results instead of reaching the caller as errors.
 */
#include "assistant/MemoryCollections.h"

#include <algorithm>

#include "Log.h"
#include "assistant/HostDescription.h"
#include "autopilot/FlowFeatures.h"
#include "database/TolvaDatabase.h"
#include "embedding/HashingEmbedder.h"
#include "embedding/SystemTextEmbedder.h"
#include "foundation/Clock.h"
#include "json/JSON.h"
#include "knowledge/KnowledgeBase.h"
#include "locale/Locale.h"

#include <spdlog/spdlog.h>

namespace sentora {
namespace {

using tolva::VectorStore;
using Collection = VectorStore::Collection;

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The language part of a locale name: "de_DE.UTF-8" and "pt-BR" give "de" and "pt".
std::string languageOf(std::string_view locale) { return std::string(locale.substr(0, locale.find_first_of("_-.@"))); }

// Takes a failure that carries no database error to be a dimension mismatch, and reads that
// without a check.
std::string messageOf(const VectorStore::Failure& failure) {
    if (const auto* database = failure.databaseError()) return database->message;
    const auto* mismatch = failure.dimensionMismatch();
    return "a vector of " + std::to_string(mismatch->got) + " numbers where " + std::to_string(mismatch->expected) +
           " belong";
}

}  // namespace

// The knowledge lambda spells out its reference return type; without it, the lambda would return a
// copy of the whole list.
MemoryCollections::Configuration MemoryCollections::standard(std::shared_ptr<tolva::TolvaDatabase> database) {
    return {
        .database = std::move(database),
        .loadEmbedder = [](bool allow) { return tolva::loadMemoryEmbedder(allow); },
        .knowledge = []() -> const std::vector<tolva::KnowledgeEntry>& { return tolva::KnowledgeBase::all(); },
        .languageCode = languageOf(tolva::Locale::current().identifier()),
        .clock = std::make_shared<tolva::SystemClock>(),
    };
}

// Two entries with facts of 10 and 15 bytes in "de" give "2-25-de". indexKnowledge compares this
// with the saved stamp to tell whether the entries must be embedded again.
std::string MemoryCollections::knowledgeStamp(const std::vector<tolva::KnowledgeEntry>& entries,
                                              std::string_view language) {
    std::size_t bytes = 0;
    for (const auto& entry : entries) bytes += entry.fact().size();
    return std::to_string(entries.size()) + "-" + std::to_string(bytes) + "-" + std::string(language);
}

MemoryCollections::MemoryCollections(Configuration configuration) : configuration_(std::move(configuration)) {}

MemoryCollections::MemoryCollections(MemoryCollections&&) noexcept = default;
MemoryCollections& MemoryCollections::operator=(MemoryCollections&&) noexcept = default;
MemoryCollections::~MemoryCollections() = default;

// Made anew for each use, so that the handle carries the dimension of the embedder now loaded, or
// 0 without one.
VectorStore MemoryCollections::collection(Collection which) const {
    return VectorStore{configuration_.database, which, embedder_ ? embedder_->dimension() : 0};
}

// ---- Opening ----

void MemoryCollections::open(bool allowAssetDownload) {
    std::shared_ptr<const tolva::TextEmbedder> embedder;
    if (configuration_.loadEmbedder) embedder = configuration_.loadEmbedder(allowAssetDownload);
    // Covers both a missing loader and one that returns nothing, so the steps below can rely on an
    // embedder.
    if (!embedder) embedder = std::make_shared<tolva::HashingEmbedder>(tolva::HashingEmbedder::memoryDimension);
    // Opening again starts from nothing, so a failure leaves no state of the last opening behind.
    embedder_.reset();
    decisions_.reset();
    knowledge_.reset();
    records_.clear();
    habits_.clear();
    embedder_ = std::move(embedder);
    // Dropping the embedder switches off the whole memory, since the other methods test it before
    // they store or search.
    if (!loadDecisions()) {
        embedder_.reset();
        return;
    }
    // The result is not needed here: if indexing fails, knowledge_ stays empty and knowledge
    // searches find nothing, while decisions, hosts and preferences go on working.
    indexKnowledge();
}

// Reads the stored decisions and, when their vectors have another length than the embedder's,
// embeds them again. The members are assigned only after every step that can fail, so a false
// result leaves them as open cleared them.
bool MemoryCollections::loadDecisions() {
    const auto log = tolva::platform::logger("memory");
    const std::int64_t dimension = embedder_->dimension();
    const VectorStore current = collection(Collection::decisions);
    const auto recorded = current.storedDimension();
    // Two levels: the outer one is a failed read, the inner one tells whether a dimension is
    // recorded at all. Without a recorded dimension there is nothing to load, and the records stay
    // empty.
    if (!recorded) {
        log->error("memory unavailable: {}", recorded.error().message);
        return false;
    }
    std::vector<tolva::DecisionRecord> records;
    if (*recorded) {
        // Opened with the recorded dimension, not the embedder's, because the items were stored
        // with that one.
        const VectorStore stored{configuration_.database, Collection::decisions, **recorded};
        const auto items = stored.recent();
        if (!items) {
            log->error("memory unavailable: {}", items.error().message);
            return false;
        }
        for (const auto& item : *items) {
            // A payload that no longer decodes is skipped, so one bad item does not stop the rest
            // from loading.
            if (auto record = tolva::JSON::decode<tolva::DecisionRecord>(item.payload)) records.push_back(*record);
        }
    }
    // If 512 is recorded and the embedder gives 256, old vectors cannot be compared with new ones;
    // the text of each record is enough to make its vector again.
    if (*recorded && **recorded != dimension) {
        // The new collection is filled whole before it replaces the old one: a failure half-way
        // keeps every decision as it was, to be embedded again at the next opening.
        std::vector<VectorStore::Entry> entries;
        for (const auto& record : records) {
            const auto text = record.text();
            auto vector = embedder_->embed(text);
            if (!vector) {
                log->error("memory unavailable: {}", vector.error().message);
                return false;
            }
            entries.push_back(
                {record.id.uuidString(), text, tolva::JSON::encode(record), std::move(*vector), record.date});
        }
        if (const auto replaced = current.replaceAll(entries); !replaced) {
            log->error("memory unavailable: {}", messageOf(replaced.error()));
            return false;
        }
        log->info("re-embedded {} memories ({} → {})", records.size(), **recorded, dimension);
    }
    // Oldest first, because remember appends at the end and trims from the front.
    std::ranges::stable_sort(records, {}, [](const tolva::DecisionRecord& r) { return r.date.secondsSince1970; });
    decisions_ = current;
    records_ = std::move(records);
    habits_ = tolva::ConceptHabits::build(records_, configuration_.clock->now());
    return true;
}

// Embeds the knowledge entries only when the collection does not match them already. knowledge_ is
// set on success alone, and searchKnowledge takes it as the sign that the index can be used.
bool MemoryCollections::indexKnowledge() {
    const auto log = tolva::platform::logger("memory");
    const auto& entries = configuration_.knowledge ? configuration_.knowledge() : tolva::KnowledgeBase::all();
    const std::string stamp = knowledgeStamp(entries, configuration_.languageCode);
    const VectorStore knowledge = collection(Collection::knowledge);
    const auto count = knowledge.count();
    if (!count) {
        log->error("memory unavailable: {}", count.error().message);
        return false;
    }
    const auto stored = configuration_.database->value<std::string>(stampKey);
    if (!stored) {
        log->error("memory unavailable: {}", stored.error().message);
        return false;
    }
    // Both must agree: the count notices a collection that was emptied or cut short, the stamp a
    // change of language or of the facts' total length.
    if (*count == static_cast<std::int64_t>(entries.size()) && *stored == stamp) {
        knowledge_ = knowledge;
        return true;
    }
    const auto now = configuration_.clock->now();
    std::vector<VectorStore::Entry> items;
    for (const auto& entry : entries) {
        const std::string fact = entry.fact();
        auto vector = embedder_->embed(fact);
        if (!vector) {
            log->error("memory unavailable: {}", vector.error().message);
            return false;
        }
        // The entry's id is the key that searches return; the fact is the text they compare with.
        items.push_back({entry.id, fact, bytesOf(entry.id), std::move(*vector), now});
    }
    if (const auto replaced = knowledge.replaceAll(items); !replaced) {
        log->error("memory unavailable: {}", messageOf(replaced.error()));
        return false;
    }
    // The stamp goes last: a collection without it is indexed again at the next opening.
    if (const auto saved = configuration_.database->setValue(stamp, stampKey); !saved) {
        log->error("memory unavailable: {}", saved.error().message);
        return false;
    }
    knowledge_ = knowledge;
    return true;
}

// ---- Decisions ----

void MemoryCollections::remember(const tolva::DecisionRecord& record) {
    if (!embedder_ || !decisions_) return;
    const std::string text = record.text();
    const auto vector = embedder_->embed(text);
    if (!vector) {
        tolva::platform::logger("memory")->error("could not remember a decision: {}", vector.error().message);
        return;
    }
    const auto stored =
        decisions_->upsert(record.id.uuidString(), text, tolva::JSON::encode(record), *vector, record.date);
    if (!stored) {
        tolva::platform::logger("memory")->error("could not remember a decision: {}", messageOf(stored.error()));
        return;
    }
    records_.push_back(record);
    // One record over the limit makes excess 1, and the front record leaves both the collection
    // and the list. The deletions come before the erase, which would destroy the ids they need.
    if (records_.size() > recordLimit) {
        const auto excess = static_cast<std::ptrdiff_t>(records_.size() - recordLimit);
        for (auto it = records_.begin(); it != records_.begin() + excess; ++it) {
            (void)decisions_->deleteItem(it->id.uuidString());
        }
        records_.erase(records_.begin(), records_.begin() + excess);
    }
    // Built again from the whole list, so records just trimmed no longer count.
    habits_ = tolva::ConceptHabits::build(records_, configuration_.clock->now());
}

std::vector<tolva::HabitNeighbour> MemoryCollections::similarDecisions(const tolva::FlowFeatures& features,
                                                                       const std::string& appName,
                                                                       std::size_t limit) const {
    if (!embedder_ || !decisions_) return {};
    // The flow is dressed as a decision so that its text is worded by the same text() as the
    // stored ones and their vectors compare. Only that text is used; the probe is not stored.
    const auto probe = tolva::DecisionRecord::make(features, appName, false, tolva::DecisionRecord::Source::prompt,
                                                   configuration_.clock->now(), 1, tolva::UUID::random());
    const auto vector = embedder_->embed(probe.text());
    if (!vector) return {};
    const auto hits = decisions_->search(*vector, static_cast<std::int64_t>(limit));
    if (!hits) return {};
    std::vector<tolva::HabitNeighbour> neighbours;
    for (const auto& hit : *hits) {
        // Hits that do not decode are left out, so fewer than limit may come back. No minimum
        // applies here: the caller gets each similarity to judge by.
        if (auto record = tolva::JSON::decode<tolva::DecisionRecord>(hit.payload)) {
            neighbours.push_back({std::move(*record), hit.similarity});
        }
    }
    return neighbours;
}

// The lists in memory are emptied even if clearing the collection fails. decisions_ itself stays,
// so new decisions can be remembered right away.
void MemoryCollections::forgetAll() {
    if (decisions_) (void)decisions_->clear();
    records_.clear();
    habits_.clear();
}

// ---- Searches ----

std::vector<std::string> MemoryCollections::nearestKeys(Collection which, std::string_view query, std::size_t limit,
                                                        float minimum) const {
    // An empty result can mean no match, no embedder, or a failed embedding or search; callers
    // cannot tell these apart.
    if (!embedder_) return {};
    const auto vector = embedder_->embed(query);
    if (!vector) return {};
    const auto hits = collection(which).search(*vector, static_cast<std::int64_t>(limit));
    if (!hits) return {};
    std::vector<std::string> keys;
    for (const auto& hit : *hits) {
        // The minimum is applied after the limit: if 2 of the 5 nearest reach it, 2 keys come
        // back, and no further ones are fetched.
        if (hit.similarity >= minimum) keys.push_back(hit.key);
    }
    return keys;
}

std::vector<std::string> MemoryCollections::searchKnowledge(std::string_view query, std::size_t limit,
                                                            float minimum) const {
    if (!knowledge_) return {};
    return nearestKeys(Collection::knowledge, query, limit, minimum);
}

// ---- Hosts ----

void MemoryCollections::indexHost(const std::string& host, const std::optional<std::string>& owner,
                                  std::string_view category) {
    // A host already seen in this run is skipped even when its owner or category is now different.
    if (!embedder_ || indexedHosts_.contains(host)) return;
    // Before any work: a host that fails is not tried again in this run.
    indexedHosts_.insert(host);
    const std::string description = HostDescription::text(host, owner, category);
    const auto vector = embedder_->embed(description);
    if (!vector) return;
    (void)collection(Collection::hosts).upsert(host, description, bytesOf(host), *vector, configuration_.clock->now());
}

std::set<std::string> MemoryCollections::searchHosts(std::string_view query, std::size_t limit, float minimum) const {
    const auto keys = nearestKeys(Collection::hosts, query, limit, minimum);
    // The set orders the hosts by name, so their nearness to the query is lost.
    return {keys.begin(), keys.end()};
}

void MemoryCollections::clearHosts() {
    if (embedder_) (void)collection(Collection::hosts).clear();
    // Forgetting what was indexed lets a host be stored again the next time it is seen.
    indexedHosts_.clear();
}

// ---- Preferences ----

void MemoryCollections::rememberPreference(const tolva::Preference& preference) {
    if (!embedder_) return;
    const auto vector = embedder_->embed(preference.text);
    if (!vector) return;
    (void)collection(Collection::preferences)
        .upsert(preference.id.uuidString(), preference.text, tolva::JSON::encode(preference), *vector,
                preference.createdAt);
}

std::vector<tolva::Preference> MemoryCollections::allPreferences() const {
    if (!embedder_) return {};
    // Lists the stored items without a query, so nothing needs embedding here.
    const auto items = collection(Collection::preferences).recent();
    if (!items) return {};
    std::vector<tolva::Preference> preferences;
    for (const auto& item : *items) {
        if (auto preference = tolva::JSON::decode<tolva::Preference>(item.payload)) {
            preferences.push_back(std::move(*preference));
        }
    }
    return preferences;
}

void MemoryCollections::forgetPreference(const tolva::UUID& id) {
    // Uses the same id text that rememberPreference stored as the key; a failed deletion is
    // ignored.
    if (embedder_) (void)collection(Collection::preferences).deleteItem(id.uuidString());
}

}  // namespace sentora
