/*
 * Turns a flag into its headline and its sentence. Both test for an upload spike first, then for a
 * blocked connection, and treat the rest as a new destination, so the two texts agree on the case.
 */
#include "agents/AgentFlagCopy.h"

#include "foundation/ByteCount.h"

namespace tolva {
namespace {

// Below this a new destination's sentence leaves the amount out.
constexpr std::int64_t notableBytes = 1'000'000;

// Who did it: the agent, or the process it ran ("node, run by Claude Code,").
std::string subject(const AgentFlag& flag) {
    // The closing comma lets the phrase stand before a verb or "from": "Vigila blocked node, run
    // by Claude Code, from reaching".
    if (!flag.processName) return flag.agent.name;
    return *flag.processName + ", run by " + flag.agent.name + ",";
}

}  // namespace

namespace AgentFlagCopy {

std::string title(const AgentFlag& flag) {
    if (flag.signal.kind() == AgentSignal::Kind::uploadSpike) return "Upload spike from " + flag.agent.name;
    if (flag.blocked) return "Blocked a new destination for " + flag.agent.name;
    return "New destination for " + flag.agent.name;
}

std::string detail(const AgentFlag& flag) {
    const std::string who = subject(flag);
    if (const auto* spike = std::get_if<AgentSignal::UploadSpike>(&flag.signal.value())) {
        const std::string sent = who + " sent " + byteText(spike->bytes) + " in the last hour";
        // Without a usual peak there is no earlier hour to compare with, so no figure is given.
        if (spike->usual < 1) return sent + ", more than ever before.";
        return sent + "; its busiest hour before was " + byteText(spike->usual) + ".";
    }
    if (flag.blocked) {
        return "Vigila blocked " + who + " from reaching " + flag.destination +
               ", a destination it has never contacted.";
    }
    const std::string sentence = who + " has never contacted " + flag.destination + " before";
    // 999,999 bytes are left out and 1,000,000 are mentioned.
    if (flag.bytesSent < notableBytes) return sentence + ".";
    return sentence + ", and sent " + byteText(flag.bytesSent) + ".";
}

std::string byteText(std::int64_t bytes) {
    if (bytes >= 0) return fileSizeText(static_cast<std::uint64_t>(bytes));
    // Negating in unsigned arithmetic is defined even for the lowest 64-bit value, whose positive
    // counterpart does not fit the signed type; -5 gives 5.
    return "-" + fileSizeText(0 - static_cast<std::uint64_t>(bytes));
}

}  // namespace AgentFlagCopy
}  // namespace tolva
