#include "autopilot/Autopilot.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "Log.h"
#include "assistant/HabitMemory.h"
#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "flow/FlowEvent.h"
#include "foundation/AssignIfChanged.h"
#include "foundation/Localization.h"
#include "geo/GeoResolver.h"
#include "hosts/Categorizer.h"
#include "hosts/HostInput.h"
#include "hosts/PublicSuffix.h"
#include "memory/AutopilotBrain.h"
#include "net/IPAddress.h"
#include "rules/RuleStore.h"
#include "scheduling/Debouncer.h"
#include "scheduling/Scheduler.h"
#include "shields/BrandCatalog.h"
#include "wording/PromptCopy.h"

namespace sentora {
namespace {

using tolva::assignIfChanged;

const std::optional<std::string>& hostOf(const tolva::FlowEvent& flow) {
    return flow.remoteHost ? flow.remoteHost : flow.resolvedHost;
}

// The site a destination belongs to: an address is its own, a name its registrable domain (or
// itself where it has none, as "localhost").
std::string siteOf(const std::string& remote) {
    if (tolva::IPAddress::parse(remote)) return remote;
    return tolva::PublicSuffix::registrableDomain(remote).value_or(remote);
}

// Whole percent, cut toward zero; the small margin keeps 0.29 from reading 28.
int wholePercent(double share) { return static_cast<int>(std::floor(100 * share + 1e-9)); }

}  // namespace

Autopilot::Autopilot(Services services, Scheduler& scheduler, tolva::Calendar calendar, QObject* parent)
    : QObject(parent),
      rules_(services.rules),
      connections_(services.connections),
      memory_(services.memory),
      scheduler_(scheduler),
      calendar_(std::move(calendar)),
      saver_(std::make_unique<Debouncer>(scheduler, saveDelay, saveLongestWait, [this] { save(); })) {
    loadModel();
}

Autopilot::~Autopilot() = default;

void Autopilot::loadModel() {
    if (!rules_) return;
    const auto database = rules_->db();
    if (!database) return;
    auto stored = database->strictValue<tolva::AutopilotModel>(modelKey);
    if (!stored) {
        // What was learned stays in the database; this run starts from the default and saves nothing.
        keepStoredModel_ = true;
        tolva::platform::logger("autopilot")
            ->error("stored model unreadable, kept as it is: {}", stored.error().message);
        return;
    }
    if (*stored) model_ = std::move(**stored);
}

// ---- Observable state ----

tolva::NetworkContext Autopilot::currentNetwork() const {
    return network_ ? network_() : tolva::NetworkContext::unknown;
}

bool Autopilot::isOn() const { return rules_ && rules_->appSettings().autopilot; }

void Autopilot::setHabits(std::map<tolva::HostConcept, tolva::ConceptHabit> habits) {
    if (assignIfChanged(habits_, std::move(habits))) Q_EMIT habitsChanged();
}

void Autopilot::setRememberedDecisions(std::int64_t count) {
    if (assignIfChanged(rememberedDecisions_, count)) Q_EMIT rememberedDecisionsChanged();
}

void Autopilot::setStatus(std::string status) {
    if (assignIfChanged(status_, std::move(status))) Q_EMIT statusChanged();
}

// ---- Features ----

tolva::FlowFeatures Autopilot::features(const tolva::FlowEvent& flow) const {
    tolva::FlowFeatures features;
    features.appKey = flow.app.appKey();
    features.teamID = flow.app.teamID;
    features.isPlatformBinary = flow.app.isPlatformBinary;
    features.isSigned = flow.app.signingID.has_value();
    features.signatureInvalid = flow.app.signatureInvalid;
    features.host = hostOf(flow);
    if (connections_) {
        features.category =
            connections_->categorizer().category(features.host, flow.remoteIP, flow.proto, flow.remotePort);
        // One location serves both the brand and the country.
        const auto location = connections_->geo().resolve(flow.remoteIP);
        const std::optional<std::string> owner = location ? location->asnOrg : std::nullopt;
        if (const auto brand = tolva::BrandCatalog::brand(features.host, owner)) features.brand = brand->name;
        if (location) features.country = location->country;
        features.seenBeforeForApp = seenBefore(features.appKey, flow);
    }
    features.port = flow.remotePort;
    features.proto = flow.proto;
    features.direction = flow.direction;
    features.hour = calendar_.components(flow.timestamp).hour;
    features.network = currentNetwork();
    if (rules_) features.mode = rules_->filterSettings().securityLevel;
    return features;
}

bool Autopilot::seenBefore(const std::string& appKey, const tolva::FlowEvent& flow) const {
    const auto& host = hostOf(flow);
    const std::string target = host ? tolva::HostInput::normalizedHost(*host) : flow.remoteIP;
    std::optional<std::string> targetSite;  // worked out at the first key of the app
    for (const auto& summary : connections_->hosts()) {
        if (summary.key.appKey != appKey) continue;
        if (summary.key.remote == target) return true;
        if (!targetSite) targetSite = siteOf(target);
        if (siteOf(summary.key.remote) == *targetSite) return true;
    }
    return false;
}

// ---- Deciding ----

void Autopilot::decide(const tolva::FlowEvent& flow, std::function<void(Verdict)> done) {
    auto flowFeatures = features(flow);
    QPointer<Autopilot> weak(this);
    auto finish = [weak, flow, flowFeatures, done = std::move(done)](std::vector<tolva::HabitNeighbour> neighbours) {
        // Gone meanwhile: the prompt is asked as if no autopilot were there.
        if (!weak) return done({});
        done(weak->conclude(flow, flowFeatures, neighbours));
    };
    if (!memory_) return finish({});
    memory_->similarDecisions(flowFeatures, flow.app.displayName(), neighbourLimit, std::move(finish));
}

Autopilot::Verdict Autopilot::conclude(const tolva::FlowEvent& flow, const tolva::FlowFeatures& features,
                                       const std::vector<tolva::HabitNeighbour>& neighbours) {
    // The model and habits as they are now: a lesson learned during the search counts.
    auto decision = tolva::AutopilotBrain::recall(features, model_, neighbours, habits_, scheduler_.now());
    if (!isOn() || decision.choice == tolva::AutopilotDecision::Choice::ask) return {std::nullopt, std::move(decision)};

    const bool deny = decision.choice == tolva::AutopilotDecision::Choice::deny;
    const auto& host = hostOf(flow);
    tolva::PromptAnswer answer{
        .action = deny ? tolva::Action::deny : tolva::Action::allow,
        .lifetime = tolva::Lifetime::forever(),
        .scope = host ? tolva::RemoteMatcher::host(tolva::HostInput::normalizedHost(*host))
                      : tolva::RemoteMatcher::ip(flow.remoteIP),
    };
    const auto now = scheduler_.now();
    auto rule = answer.rule(flow, now);
    rule.group = std::string(ruleGroup);
    rule.note = ruleNote(decision);

    // The answer goes out whether or not its rule could be kept; undo needs the id it was kept under.
    std::optional<tolva::UUID> ruleID;
    const std::string target = host ? *host : flow.remoteIP;
    if (const auto stored = rules_->upsert(rule)) {
        ruleID = *stored;
    } else {
        setStatus(tolva::localizedFormat("Vigila Pilot answered for %@ but couldn't save its rule: %@",
                                         {target, stored.error()}));
    }
    log_.insert(log_.begin(), Entry{.id = tolva::UUID::random(),
                                    .date = now,
                                    .app = flow.app,
                                    .target = target,
                                    .decision = decision,
                                    .ruleID = ruleID,
                                    .features = features});
    if (log_.size() > logLimit) log_.resize(logLimit);
    Q_EMIT logChanged();
    tolva::platform::logger("autopilot")->info("autopilot {} p={:f}", deny ? "deny" : "allow", decision.pDeny);
    return {std::move(answer), std::move(decision)};
}

std::string Autopilot::ruleNote(const tolva::AutopilotDecision& decision) {
    if (decision.habit) return "Vigila Pilot: " + tolva::PromptCopy::similarDecision(*decision.habit);
    const bool deny = decision.choice == tolva::AutopilotDecision::Choice::deny;
    const double confidence = deny ? decision.pDeny : 1 - decision.pDeny;
    return "Vigila Pilot " + std::to_string(wholePercent(confidence)) + "%: " + decision.explanation();
}

// ---- Memory ----

void Autopilot::refreshMemoryStats(std::function<void()> done) {
    if (!memory_) return done();
    QPointer<Autopilot> weak(this);
    memory_->stats([weak, done = std::move(done)](HabitMemory::Stats stats) {
        if (weak) {
            weak->setHabits(std::move(stats.habits));
            weak->setRememberedDecisions(stats.records);
        }
        if (done) done();
    });
}

void Autopilot::remember(tolva::DecisionRecord record) {
    if (!memory_) return;
    QPointer<Autopilot> weak(this);
    memory_->remember(std::move(record), [weak] {
        if (weak) weak->refreshMemoryStats({});
    });
}

// ---- Learning ----

void Autopilot::train(const tolva::FlowFeatures& features, bool blocked) {
    model_.learn(features, blocked, tolva::AutopilotModel::learningRate, tolva::AutopilotModel::regularization);
    Q_EMIT modelChanged();
}

void Autopilot::learn(const tolva::FlowEvent& flow, bool blocked, tolva::DecisionRecord::Source source) {
    const auto flowFeatures = features(flow);
    train(flowFeatures, blocked);
    remember(tolva::DecisionRecord::make(flowFeatures, flow.app.displayName(), blocked, source, scheduler_.now(),
                                         answerWeight, tolva::UUID::random()));
    saver_->request();
}

void Autopilot::undo(const Entry& entry) {
    if (entry.ruleID && rules_) rules_->deleteRules({*entry.ruleID});
    const bool blocked = entry.decision.choice != tolva::AutopilotDecision::Choice::deny;
    for (int step = 0; step < undoSteps; ++step) train(entry.features, blocked);
    remember(tolva::DecisionRecord::make(entry.features, entry.app.displayName(), blocked,
                                         tolva::DecisionRecord::Source::undo, scheduler_.now(), undoWeight,
                                         tolva::UUID::random()));
    if (std::erase_if(log_, [&](const Entry& logged) { return logged.id == entry.id; }) > 0) Q_EMIT logChanged();
    saver_->request();
}

void Autopilot::reset() {
    if (assignIfChanged(model_, tolva::AutopilotModel::fresh())) Q_EMIT modelChanged();
    setHabits({});
    setRememberedDecisions(0);
    // A refresh that was under way when the user reset may still publish the old figures: the
    // figures read once the memory is empty have the last word.
    if (memory_) {
        QPointer<Autopilot> weak(this);
        memory_->forgetAll([weak] {
            if (weak) weak->refreshMemoryStats({});
        });
    }
    // Starting over is the user's wish: the default may now replace a stored model that was unreadable.
    keepStoredModel_ = false;
    saver_->request();
}

void Autopilot::save() {
    if (keepStoredModel_ || !rules_) return;
    const auto database = rules_->db();
    if (!database) return;
    if (auto saved = database->setValue(model_, modelKey); !saved) {
        tolva::platform::logger("autopilot")->warn("could not save the model: {}", saved.error().message);
    }
}

}  // namespace sentora
