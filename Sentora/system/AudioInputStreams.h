#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sentora {

// One program recording from the sound server: the process the server names for the stream.
struct AudioInputStream {
    std::int32_t pid = 0;
    std::string application;  // the name the program gave the server; may be empty

    friend bool operator==(const AudioInputStream&, const AudioInputStream&) = default;
};

// The recording streams in `pactl -f json list source-outputs`, in the server's order. A paused
// (corked) stream records nothing and is left out, as is one without a process id. Output that
// does not parse gives none.
std::vector<AudioInputStream> parsePactlSourceOutputs(std::string_view json);

// The input streams in a `pw-dump` document: nodes of the class "Stream/Input/Audio" (or
// "Stream/Input/Video" when `video`), each with the process of its client (the one the server
// checked when it connected, else the one it names). Streams without a process are left out.
std::vector<AudioInputStream> parsePipeWireDump(std::string_view json, bool video = false);

// Whether a line of `pactl subscribe` tells of a recording stream coming, changing or going.
bool isSourceOutputEvent(std::string_view line);

}  // namespace sentora
