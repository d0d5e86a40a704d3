#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orders/FirewallCommand.h"

// The assistant model's part in reading an order: the system text that asks it to translate the
// order into one small JSON object, and the reading of its reply into a firewall command.
namespace sentora::ModelOrders {

// The most app names the system text lists.
inline constexpr std::size_t knownAppLimit = 40;

// The system text, naming the first `knownAppLimit` of `knownApps` (busiest first). Each name is
// outside text and is reduced to harmless characters first.
std::string systemText(std::span<const std::string> knownApps);

// The words of "value" or "action" that switch something off.
inline constexpr std::string_view offWords[] = {"off", "disable", "disabled", "false", "stop"};

// The command of the model's reply: the JSON object from its first "{" to its last "}" (words
// around it ignored), read by its "type"; nothing for no reply, no object, or a type or value
// outside the lists. `readingText` is the order the model was given.
std::optional<tolva::FirewallCommand> decodeReply(const std::optional<std::string>& reply,
                                                  std::string_view readingText);

}  // namespace sentora::ModelOrders
