/*
 * Builds the sentences of the connection prompt from the app, the place and the autopilot's
 * decision. In recommendation, a learned habit goes to similarDecision; otherwise the weighted
 * reasons are filtered by the leaning, sorted by strength and passed through reasonPhrase until
 * feature keys have become translated phrases. leaning applies the same deny threshold, so text
 * and leaning agree when neither an override nor a missing decision intervenes. listText joins the
 * examples of a habit.
 */
#include "wording/PromptCopy.h"

#include <algorithm>
#include <cmath>

#include "autopilot/FlowFeatures.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "hosts/Category.h"
#include "locale/LocaleFormat.h"

namespace tolva::PromptCopy {
namespace {

// Inclusive: a deny probability of exactly 0.5 leans to blocking. recommendation and leaning must
// share this value, or the sentence could contradict the prompt's leaning.
constexpr double blockingFrom = 0.5;
constexpr std::size_t shownReasons = 2;

std::optional<std::string> categoryPhrase(std::string_view name) {
    // A name that is no category gives nothing, whereas the known category `unknown` has a phrase
    // of its own.
    const auto category = fromRawValue<Category>(name);
    if (!category) return std::nullopt;
    switch (*category) {
        case Category::auth: return localized("it's a sign-in service");
        case Category::app: return localized("it's the app's own service");
        case Category::calls: return localized("it's used for calls");
        case Category::content: return localized("it's ordinary web content");
        case Category::telemetry: return localized("it sends usage data");
        case Category::unknown: return localized("its purpose is unknown");
    }
    return std::nullopt;
}

struct KeyPhrase {
    std::string_view key;
    std::string_view phrase;
};

// Exact keys with their English phrases, translated only when reasonPhrase finds them. A key with
// a colon would never be found here, since reasonPhrase handles those before it reaches the table.
constexpr KeyPhrase wholeKeyPhrases[] = {
    {FlowFeatures::platformBinaryKey, "it's part of the system"},
    {"unsigned", "the app isn't from a verified developer"},
    {"invalid-signature", "the app's signature is broken"},
    {"ip-only", "there's no website name"},
    {"unknown-company", "the company is unknown"},
    {"new-for-app", "it's new for this app"},
    {"familiar", "this app has used it before"},
    {"plaintext-port", "the connection isn't encrypted"},
    {"night", "it happened at night"},
};

}  // namespace

std::string title(const std::string& app) { return localizedFormat("“%@” wants to connect to", {app}); }

std::optional<std::string> placeLine(const std::optional<std::string>& country,
                                     const std::optional<std::string>& company) {
    std::vector<std::string> parts;
    // The company comes first in the text although it is the second parameter. Pointers let the
    // loop visit both without copying them.
    for (const auto* part : {&company, &country}) {
        if (*part && !(*part)->empty()) parts.push_back(**part);
    }
    if (parts.empty()) return std::nullopt;
    return text::joined(parts, " · ");
}

std::optional<std::string> recommendation(const std::optional<AutopilotDecision>& decision) {
    if (!decision) return std::nullopt;
    // Remembered decisions take precedence: with a habit present, the probability and the reasons
    // are not used.
    if (decision->habit) return similarDecision(*decision->habit);

    const bool blocking = decision->pDeny >= blockingFrom;
    std::vector<AutopilotDecision::Reason> agreeing;
    // Positive weights speak for denying, negative ones for allowing, and a weight of 0 for
    // neither. With a deny probability of 0.7 and weights 0.4, -0.9 and 1.2, the -0.9 is dropped
    // and the sort below gives 1.2, 0.4.
    std::ranges::copy_if(decision->reasons, std::back_inserter(agreeing),
                         [&](const auto& reason) { return blocking ? reason.weight > 0 : reason.weight < 0; });
    // Stable, so reasons of equal strength keep the order the decision lists them in. The absolute
    // value lets one comparison serve both leanings.
    std::ranges::stable_sort(agreeing,
                             [](const auto& a, const auto& b) { return std::fabs(a.weight) > std::fabs(b.weight); });
    std::vector<std::string> phrases;
    for (const auto& reason : agreeing) {
        auto phrase = reasonPhrase(reason.feature);
        // Keys without a phrase and repeated phrases take no place, so the next strongest reason
        // moves up. Duplicates are compared as translated text, which also catches two keys that
        // read the same.
        if (phrase && std::ranges::find(phrases, *phrase) == phrases.end()) phrases.push_back(std::move(*phrase));
    }

    const std::string head = localized(blocking ? "Vigila suggests blocking this" : "Vigila thinks this is safe");
    // An AI recommendation with no reasons, then one reason, then two reasons.
    if (phrases.empty()) return localizedFormat("%@.", {head});
    if (phrases.size() == 1) return localizedFormat("%@: %@.", {head, phrases[0]});
    static_assert(shownReasons == 2, "the sentence has room for two reasons");
    // Phrases beyond the second are gathered but not shown.
    return localizedFormat("%@: %@ and %@.", {head, phrases[0], phrases[1]});
}

std::pair<bool, double> leaning(const std::optional<AutopilotDecision>& decision, bool override, bool fallback,
                                double confidence) {
    if (override) return {true, confidence};
    if (!decision) return {fallback, confidence};
    // The second value is the deny probability even when the leaning is to allow: 0.1 gives
    // {false, 0.1}, not 0.9.
    return {decision->pDeny >= blockingFrom, decision->pDeny};
}

std::string similarDecision(const LearnedHabit& habit) {
    if (const auto* byConcept = std::get_if<LearnedHabit::ByConcept>(&habit.value())) {
        // The qualification is needed because the title for app names in this namespace hides the
        // one for HostConcept.
        const std::string kind = tolva::title(byConcept->hostConcept);
        // The autopilot generalised the user's habit; the name is a kind of traffic like telemetry.
        return localizedFormat("You block %@ (%lld times, like %@). This looks like %@ too.",
                               {kind, byConcept->count, listText(byConcept->examples), kind});
    }
    // std::get throws if the habit holds neither ByConcept nor Similar, so a further alternative
    // needs its own branch before this line.
    const auto& similar = std::get<LearnedHabit::Similar>(habit.value());
    const std::string examples = listText(similar.examples);
    // A single past decision has its own sentence, without a number and with the example as the
    // whole list.
    if (similar.count == 1) {
        return localizedFormat(similar.blocked ? "You blocked a similar connection before: %@."
                                               : "You allowed a similar connection before: %@.",
                               {examples});
    }
    return localizedFormat(similar.blocked ? "You blocked %lld similar connections before, like %@."
                                           : "You allowed %lld similar connections before, like %@.",
                           {similar.count, examples});
}

std::optional<std::string> reasonPhrase(std::string_view featureKey) {
    // Only the first colon splits the key, so a value may contain more of them. "brand:Acme"
    // becomes family "brand" and value "Acme".
    if (const auto colon = featureKey.find(':'); colon != std::string_view::npos) {
        const std::string_view family = featureKey.substr(0, colon);
        const std::string_view value = featureKey.substr(colon + 1);
        if (family == "cat") return categoryPhrase(value);
        if (family == "brand") {
            if (value.empty()) return std::nullopt;
            // Reason; the value is a company name.
            return localizedFormat("it belongs to %@", {value});
        }
        if (family == "app+domain") return localized("you've answered for this before");
        // An unknown family ends here; it is not tried against the table below.
        return std::nullopt;
    }
    for (const auto& entry : wholeKeyPhrases) {
        if (entry.key == featureKey) return localized(entry.phrase);
    }
    return std::nullopt;
}

std::string listText(const std::vector<std::string>& names) {
    // The list follows the language of the translations, so its joining word matches the sentence
    // around it.
    if (auto list = LocaleFormat::list(names, Locale::localization())) return std::move(*list);
    return text::joined(names, ", ");
}

}  // namespace tolva::PromptCopy

namespace tolva {

// similarDecision puts these names in the middle of a sentence, hence the lower case.
std::string title(HostConcept hostConcept) {
    switch (hostConcept) {
        case HostConcept::telemetry:
            // Kind of traffic: apps reporting usage data.
            return localized("telemetry");
        case HostConcept::ads:
            // Kind of traffic: advertising.
            return localized("ads");
        case HostConcept::tracking:
            // Kind of traffic: analytics that follow what you do.
            return localized("tracking");
        case HostConcept::crashReports: return localized("crash reports");
        case HostConcept::signIn: return localized("sign-in");
        case HostConcept::updates: return localized("updates");
        case HostConcept::licensing: return localized("licence checks");
        case HostConcept::push:
            // Kind of traffic: push notifications.
            return localized("notifications");
    }
    return {};
}

}  // namespace tolva
