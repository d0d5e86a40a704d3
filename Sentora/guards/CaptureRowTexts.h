#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "capture/CaptureSession.h"
#include "locale/Locale.h"

namespace sentora {

// The remedies of a capture that ask before they act.
enum class CaptureStopAction { revoke, quit, block };

// What a row of the camera and microphone log says about one session, and the words of its
// "Stop it" menu, its confirmations and their outcomes.
namespace CaptureRowTexts {

// The app as the log names it: "probably …" when it was guessed.
std::string appText(const tolva::CaptureSession& session);
// "Camera on: …" while live, "Camera: …" once ended.
std::string headline(const tolva::CaptureSession& session);
// How long, and what the app sent and received meanwhile; a live session lasts until `now`.
std::string detailLine(const tolva::CaptureSession& session, tolva::Date now, std::string_view timeZone,
                       const tolva::Locale& locale);
// The company (else the name) and the country's name.
std::string destinationLabel(const tolva::CaptureDestination& destination, const tolva::Locale& locale);
// "To " and the first four labels, then how many more; empty without destinations.
std::string destinationsLine(const tolva::CaptureSession& session, const tolva::Locale& locale);
std::string deviceWord(tolva::CaptureDevice device);

// The menu's items and its tooltip.
std::string revokeItem(tolva::CaptureDevice device);
std::string quitItem(const tolva::CaptureSession& session);
std::string menuHelp(const tolva::CaptureSession& session);

std::string confirmTitle(CaptureStopAction action, const tolva::CaptureSession& session);
std::string confirmMessage(CaptureStopAction action, const tolva::CaptureSession& session);
std::string confirmButtonTitle(CaptureStopAction action);

// Outcomes.
std::string revoked(const tolva::CaptureSession& session);
std::string nothingToBlock(const tolva::CaptureSession& session);
std::string blocked(const tolva::CaptureSession& session);
std::string blockFailed(const tolva::CaptureSession& session, std::string_view reason);

}  // namespace CaptureRowTexts
}  // namespace sentora
