/*
 * Builds the notice from the gaps a filter reports: a fixed title and one sentence for each kind
 * of gap. texts() goes through all kinds and looks each one up in the input, and sentence()
 * supplies the localized words.
 */
#include "firewall/AttributionNotice.h"

#include <algorithm>

#include "foundation/Localization.h"

namespace sentora::AttributionNotice {
namespace {

std::string sentence(tolva::AttributionGap gap) {
    using tolva::AttributionGap;
    switch (gap) {
        case AttributionGap::noConnectRecords:
            return tolva::localized(
                "The filter can't see which program opens a connection, only which one runs a moment later: a "
                "program that starts another right after connecting can pass as the other one.");
        case AttributionGap::noProgramRecords:
            return tolva::localized(
                "The filter may not read which program a process runs when it connects: a program that starts "
                "another right after connecting can pass as the other one.");
        case AttributionGap::noProcessEvents:
            return tolva::localized(
                "Programs that send something and quit at once can't always be named here: their connections count "
                "as an unknown app, which every block rule applies to.");
    }
    return {};
}

}  // namespace

std::optional<Texts> texts(std::span<const tolva::AttributionGap> gaps) {
    // No gaps means no notice at all, not a title with an empty detail.
    if (gaps.empty()) return std::nullopt;
    Texts texts{tolva::localized("Some connections can't always be tied to their app"), {}};
    // Each sentence once, in a fixed order, so the line never changes with the order they came in.
    for (const auto gap : tolva::allCases<tolva::AttributionGap>()) {
        // Searching the input for each kind also drops duplicates: noProcessEvents given twice
        // with noConnectRecords once makes two sentences.
        if (std::ranges::find(gaps, gap) == gaps.end()) continue;
        // The space goes in only before a further sentence, so the text neither starts nor ends
        // with one.
        if (!texts.detail.empty()) texts.detail += ' ';
        texts.detail += sentence(gap);
    }
    return texts;
}

}  // namespace sentora::AttributionNotice
