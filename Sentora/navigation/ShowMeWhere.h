#pragma once

#include "navigation/Page.h"

namespace tolva {
struct HelpTopic;
}

namespace sentora {

class Navigation;
class Scheduler;

// Takes the user to the control a help topic is about: the main window shows the topic's page,
// the page scrolls the control into view, and the control glows for a while. The callers open
// the main window first.
namespace ShowMeWhere {

// The glow starts this long after the request, so that the page has switched and scrolled…
inline constexpr double highlightDelay = 0.35;
// …and lasts this long, unless another control's glow has taken its place.
inline constexpr double highlightDuration = 4.0;

// Posts a new request for the topic's page and control, and times the control's glow. False,
// changing nothing, for a topic that leads to no page of the main window.
bool post(const tolva::HelpTopic& topic, Navigation& navigation, Scheduler& scheduler);
// A new request for the page alone (the Go menu): nothing glows, a glow under way goes on.
void goTo(Page page, Navigation& navigation);

}  // namespace ShowMeWhere
}  // namespace sentora
