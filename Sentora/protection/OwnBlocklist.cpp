/*
 * Words the state of a blocklist and its editor, and picks which entries are shown. The functions
 * are stateless: callers pass in the list, its size or the self-test result. chipEntries and
 * moreEntriesLine share chipLimit, so the chips and the "more" count add up to the whole list.
 */
#include "protection/OwnBlocklist.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/Unicode.h"

namespace sentora::OwnBlocklist {

std::string countSentence(std::size_t entries) {
    if (entries == 0) return tolva::localized("Paste addresses or ranges that no app may reach, one per line.");
    return tolva::localizedFormat("%lld addresses and ranges blocked for every app.", {entries});
}

std::string rejectedReport(std::span<const std::string> rejected) {
    if (rejected.empty()) return {};
    std::string shown;
    // The minimum is needed because asking a span for more elements than it holds is undefined.
    for (const auto& line : rejected.first(std::min(rejected.size(), reportLimit))) {
        if (!shown.empty()) shown += ", ";
        shown += line;
    }
    // Exactly reportLimit lines are shown in full, without the ellipsis.
    if (rejected.size() > reportLimit) shown += "\u2026";
    return tolva::localizedFormat("Skipped (not an address or range): %@", {shown});
}

std::span<const std::string> chipEntries(std::span<const std::string> list) {
    return list.first(std::min(list.size(), chipLimit));
}

std::string moreEntriesLine(std::size_t entries) {
    // This also keeps the unsigned subtraction below from wrapping.
    if (entries <= chipLimit) return {};
    return tolva::localizedFormat("and %lld more", {entries - chipLimit});
}

bool selfTestBlocked(std::span<const std::string> list) {
    // Compares whole entries as text, so a range that merely contains the address does not count.
    return std::ranges::find(list, selfTestAddress) != list.end();
}

std::string selfTestStatus(bool blocked) {
    return blocked ? tolva::localized("Test: 1.1.1.1 is blocked for every app")
                   : tolva::localized("Test: 1.1.1.1 is not blocked for every app");
}

std::string selfTestButton(bool blocked) {
    return blocked ? tolva::localized("Unblock 1.1.1.1") : tolva::localized("Block 1.1.1.1");
}

std::string checkHint() { return tolva::localizedFormat("Check with: %@", {"curl --max-time 3 -sI https://1.1.1.1"}); }

// Text of nothing but whitespace counts as empty; whether the lines are valid addresses is not
// checked here.
bool hasEntries(std::string_view editorText) { return !tolva::unicode::trimmingWhitespace(editorText).empty(); }

}  // namespace sentora::OwnBlocklist
