#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/KnowledgeEntry.h"
#include "memory/ConceptHabits.h"
#include "memory/DecisionRecord.h"
#include "memory/Preference.h"
#include "vectors/VectorStore.h"

namespace tolva {
class Clock;
class TextEmbedder;
class TolvaDatabase;
struct FlowFeatures;
}  // namespace tolva

namespace sentora {

// What the assistant's memory knows, over four vector collections of the database: decisions,
// the built-in knowledge, hosts seen and preferences. Synchronous and not thread-safe: one
// thread owns it (StoredHabitMemory). Until `open` has chosen an embedder every operation does
// nothing and every search finds nothing.
class MemoryCollections {
public:
    // The most decisions kept; the oldest go first.
    static constexpr std::size_t recordLimit = 5'000;
    // The settings key of the last complete knowledge index's stamp.
    static constexpr std::string_view stampKey = "knowledgeIndexStamp";

    struct Configuration {
        std::shared_ptr<tolva::TolvaDatabase> database;
        // The embedder to use, fetching its assets only when allowed; nothing falls back to
        // hashing words.
        std::function<std::shared_ptr<const tolva::TextEmbedder>(bool allowAssetDownload)> loadEmbedder;
        // The built-in knowledge to index.
        std::function<const std::vector<tolva::KnowledgeEntry>&()> knowledge;
        // The language of the texts (part of the knowledge stamp: a new language indexes again).
        std::string languageCode;
        std::shared_ptr<const tolva::Clock> clock;
    };

    // The memory of the running program over `database`: the system's embedder when it has one,
    // the built-in knowledge, the current locale's language and the system clock.
    static Configuration standard(std::shared_ptr<tolva::TolvaDatabase> database);

    // The stamp of an index of `entries` in a language: the number of entries, the bytes of their
    // facts and the language code, joined by "-".
    static std::string knowledgeStamp(const std::vector<tolva::KnowledgeEntry>& entries, std::string_view language);

    explicit MemoryCollections(Configuration configuration);
    MemoryCollections(MemoryCollections&&) noexcept;
    MemoryCollections& operator=(MemoryCollections&&) noexcept;
    ~MemoryCollections();

    // Chooses the embedder, loads the decisions (embedding them again when they were embedded at
    // another dimension) and builds the habits, then indexes the knowledge when it is stale. A
    // failure is logged: before the decisions are loaded it leaves the memory inert, in the
    // knowledge index it leaves the knowledge unsearchable.
    void open(bool allowAssetDownload);
    bool isOpen() const { return embedder_ != nullptr; }
    bool knowledgeIndexed() const { return knowledge_.has_value(); }

    const std::vector<tolva::DecisionRecord>& records() const { return records_; }
    const std::map<tolva::HostConcept, tolva::ConceptHabit>& habits() const { return habits_; }

    // Keeps the decision, forgets the oldest beyond `recordLimit` and builds the habits again.
    void remember(const tolva::DecisionRecord& record);
    std::vector<tolva::HabitNeighbour> similarDecisions(const tolva::FlowFeatures& features, const std::string& appName,
                                                        std::size_t limit) const;
    void forgetAll();

    std::vector<std::string> searchKnowledge(std::string_view query, std::size_t limit, float minimum) const;

    // Describes the host once a run; later calls for it change nothing.
    void indexHost(const std::string& host, const std::optional<std::string>& owner, std::string_view category);
    std::set<std::string> searchHosts(std::string_view query, std::size_t limit, float minimum) const;
    void clearHosts();

    void rememberPreference(const tolva::Preference& preference);
    // Newest first.
    std::vector<tolva::Preference> allPreferences() const;
    void forgetPreference(const tolva::UUID& id);

private:
    tolva::VectorStore collection(tolva::VectorStore::Collection which) const;
    bool loadDecisions();
    bool indexKnowledge();
    // The keys of the hits at least `minimum` like the query, nearest first.
    std::vector<std::string> nearestKeys(tolva::VectorStore::Collection which, std::string_view query,
                                         std::size_t limit, float minimum) const;

    Configuration configuration_;
    std::shared_ptr<const tolva::TextEmbedder> embedder_;
    std::optional<tolva::VectorStore> decisions_;
    std::vector<tolva::DecisionRecord> records_;  // oldest first, as remembered
    std::map<tolva::HostConcept, tolva::ConceptHabit> habits_;
    std::optional<tolva::VectorStore> knowledge_;  // once its index is known to be whole
    std::set<std::string> indexedHosts_;
};

}  // namespace sentora
