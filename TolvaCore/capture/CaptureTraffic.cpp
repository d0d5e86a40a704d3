/*
 * Writes new traffic figures into the session with the given id, replacing the earlier ones rather
 * than adding; an unknown id changes nothing.
 */
#include "capture/CaptureTraffic.h"

namespace tolva::CaptureTraffic {

void apply(const UUID& id, const CaptureBytes& bytes, std::span<const CaptureDestination> destinations,
           std::vector<CaptureSession>& sessions) {
    const auto session = std::ranges::find_if(sessions, [&](const CaptureSession& s) { return s.id == id; });
    if (session == sessions.end()) return;
    session->bytes = bytes;
    session->destinations.assign(destinations.begin(), destinations.end());
}

}  // namespace tolva::CaptureTraffic
