/*
 * Turns a help topic or a page into a help request on the navigation, and for a topic with an
 * anchor runs two timers in a row: one lights the control, the next puts the light out.
 */
#include "navigation/ShowMeWhere.h"

#include <QPointer>

#include "help/HelpTopic.h"
#include "navigation/Navigation.h"
#include "scheduling/Scheduler.h"

namespace sentora::ShowMeWhere {

bool post(const tolva::HelpTopic& topic, Navigation& navigation, Scheduler& scheduler) {
    const auto* destination = topic.destination.pageValue();
    // Checked before anything is set, so a title that names no page leaves the navigation as it
    // was.
    if (!destination || !tolva::fromRawValue<Page>(destination->title)) return false;
    navigation.setHelpRequest(HelpRequest{.id = tolva::UUID::random().uuidString(),
                                          .page = destination->title,
                                          .anchor = destination->anchor.value_or("")});
    if (!destination->anchor) return true;
    // Each request times its own glow; a later one may have replaced it by the time it ends.
    QPointer<Navigation> shown(&navigation);
    Scheduler* clock = &scheduler;
    scheduler.after(highlightDelay, [shown, clock, anchor = *destination->anchor] {
        if (!shown) return;
        shown->setHelpHighlight(anchor);
        clock->after(highlightDuration, [shown, anchor] {
            // If A lights at 0.35 s and B replaces it at 2 s, A's timer at 4.35 s finds B's anchor
            // and leaves it lit.
            if (shown && shown->helpHighlight() == anchor) shown->setHelpHighlight(std::nullopt);
        });
    });
    return true;
}

void goTo(Page page, Navigation& navigation) {
    // The empty anchor means there is no control to scroll to, and no timer is started.
    navigation.setHelpRequest(HelpRequest{
        .id = tolva::UUID::random().uuidString(), .page = std::string(tolva::rawValue(page)), .anchor = {}});
}

}  // namespace sentora::ShowMeWhere
