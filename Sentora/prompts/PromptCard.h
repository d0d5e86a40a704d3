#pragma once

#include <optional>
#include <string>
#include <vector>

#include "autopilot/AutopilotDecision.h"
#include "flow/FlowEvent.h"
#include "prompts/PromptChoices.h"

namespace sentora {

// What the prompt card says about one connection, decided from the flow, where its server is,
// who runs it and the autopilot's suggestion. The view only lays these out.
struct PromptCard {
    tolva::FlowEvent flow;
    std::optional<std::string> country;  // region code of the server
    std::optional<std::string> company;
    std::optional<tolva::AutopilotDecision> suggestion;

    // Why the app's origin calls for care; none for an app from a package or a known source.
    enum class Badge { none, modified, unverified };

    struct DetailRow {
        std::string label;
        std::string value;
        friend bool operator==(const DetailRow&, const DetailRow&) = default;
    };

    // The flow goes to a name server: blocking it stops the app's every look-up through it.
    bool isNameLookup() const;
    // The server is on the local network (or this machine): it has no country.
    bool isLocalAddress() const;

    // "“Firefox” wants to connect to", or "“Firefox” wants to look up names through".
    std::string title() const;
    // The name the flow carries, else the one DNS gave, else the address.
    std::string hostText() const;
    // The company and the country's name joined with " · "; none when neither is known.
    // "Local network" for a local server.
    std::optional<std::string> destinationLine() const;

    // Whether the card leans to blocking: a modified app always does; otherwise the suggestion
    // decides at a deny probability of one half; with no suggestion, an app that comes from
    // neither a package nor a known source does.
    bool leansBlock() const;
    Badge badge() const;
    static std::string badgeText(Badge badge);
    // The autopilot's sentence, when there is a suggestion.
    std::optional<std::string> suggestionText() const;
    // Who vouches for the app's code.
    std::string signedByText() const;
    // "block (50%)" or "allow (70%)", the confidence being the larger side; none without a
    // suggestion. `percent` writes a whole percentage in the user's locale.
    std::optional<std::string> leanText(std::string (*percent)(int)) const;
    // Address, port and protocol, the name's origin, who signed it, the path and the autopilot's
    // lean and signals, each when there is something to say.
    std::vector<DetailRow> detailRows(std::string (*percent)(int)) const;

    // The Options chip's help: the lifetime's label, " · ", the shown scope's label.
    static std::string optionsHelp(LifetimeChoice lifetime, ScopeChoice shownScope);
    // "3 more waiting"; empty when none waits.
    static std::string waitingText(int waiting);
    static constexpr double countdownTolerance = 1e-6;
    // A countdown in the timer style: "0:42", "12:05", "1:00:00"; whole seconds rounded up.
    static std::string countdownText(double secondsLeft);
};

}  // namespace sentora
