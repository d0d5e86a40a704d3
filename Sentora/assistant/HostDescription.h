#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the assistant's memory describes a host it saw, in words its embedder can compare with a
// question: "host api segment io · owner Twilio · category telemetry · purpose telemetry tracking
// · service Segment: …". Parts without content are left out; an address has no words.
namespace sentora::HostDescription {

std::string text(std::string_view host, const std::optional<std::string>& owner, std::string_view category);

}  // namespace sentora::HostDescription
