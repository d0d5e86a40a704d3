#include "orders/TimePhrases.h"

#include <vector>

#include "foundation/Unicode.h"
#include "orders/CommandInterpreter.h"
#include "orders/OrderText.h"
#include "orders/OrderVocabulary.h"

namespace tolva::CommandInterpreter {

ScheduledText extractSchedule(std::string_view order) {
    static const std::vector<std::string> phrases = [] {
        std::vector<std::string> list;
        for (const auto& [phrase, schedule] : vocabulary().timePhrases) list.push_back(phrase);
        return list;
    }();
    const std::string n = normalize(order);
    const auto found = firstMentioned(n, phrases);
    if (!found) return {std::string(order), std::nullopt};
    const std::span<const std::string> phrase(&phrases[*found], 1);
    return {std::string(unicode::trimmingWhitespace(removingPhrases(phrase, n))),
            vocabulary().timePhrases[*found].second};
}

ScheduledCommand parseScheduled(std::string_view order) {
    auto [rest, schedule] = extractSchedule(order);
    // The normalised rest has lost a page address's "/" and "?": a page order is read whole, as
    // typed, so that it keeps its page instead of naming a made-up host.
    if (schedule && !blockedPage(order)) {
        auto command = parse(rest);
        if (command && command->kind() == FirewallCommand::Kind::rule) return {std::move(command), schedule};
    }
    return {parse(order), std::nullopt};
}

}  // namespace tolva::CommandInterpreter
