/*
 * Turns the JSON that the sound server tools print into a list of process ids and application
 * names. Both parsers share document(), which accepts only a top-level array, and processID(),
 * which reduces the two spellings of an id to one number. In both, an id of zero or less means
 * that no process is known, and the stream is dropped. PulseAudio output takes one pass, while a
 * PipeWire dump takes two, because a stream there refers to its client by id.
 */
#include "system/AudioInputStreams.h"

#include <charconv>
#include <unordered_map>

#include "json/JSONDocument.h"

namespace sentora {
namespace {

// Servers write the process id as text (PulseAudio) or as a number (PipeWire).
std::int32_t processID(const tolva::JSON::Value* value) {
    if (!value) return 0;
    // A number passes through unchecked for sign; the callers drop zero and negative ids.
    if (value->is_number_integer()) return value->get<std::int32_t>();
    if (!value->is_string()) return 0;
    const auto& text = value->get_ref<const std::string&>();
    std::int32_t pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    // The whole text must be a number: "4312" gives 4312, while "4312x", "-5", an empty text and a
    // value too large for 32 bits all give 0.
    return error == std::errc() && end == text.data() + text.size() && pid > 0 ? pid : 0;
}

std::optional<tolva::JSON::Value> document(std::string_view json) {
    auto parsed = tolva::JSON::parse({reinterpret_cast<const std::uint8_t*>(json.data()), json.size()});
    if (!parsed || !parsed->is_array()) return std::nullopt;
    return std::move(*parsed);
}

}  // namespace

std::vector<AudioInputStream> parsePactlSourceOutputs(std::string_view json) {
    std::vector<AudioInputStream> streams;
    const auto outputs = document(json);
    if (!outputs) return streams;
    for (const auto& output : *outputs) {
        const auto* corked = tolva::JSON::member(output, "corked");
        // A stream counts as paused only on an explicit true; a missing or non-boolean "corked"
        // keeps it.
        if (corked && corked->is_boolean() && corked->get<bool>()) continue;
        const auto* properties = tolva::JSON::member(output, "properties");
        if (!properties) continue;
        const auto pid = processID(tolva::JSON::member(*properties, "application.process.id"));
        if (pid <= 0) continue;
        streams.push_back({pid, tolva::JSON::stringMember(*properties, "application.name").value_or("")});
    }
    return streams;
}

std::vector<AudioInputStream> parsePipeWireDump(std::string_view json, bool video) {
    std::vector<AudioInputStream> streams;
    const auto objects = document(json);
    if (!objects) return streams;
    const auto propertiesOf = [](const tolva::JSON::Value& object) -> const tolva::JSON::Value* {
        const auto* info = tolva::JSON::member(object, "info");
        return info ? tolva::JSON::member(*info, "props") : nullptr;
    };
    // A stream's process is its client's: the one the server saw connect, else the one the
    // client says it is.
    std::unordered_map<std::int64_t, std::int32_t> clientProcesses;
    // Clients are collected in a pass of their own, so a node may stand before its client in the
    // dump.
    for (const auto& object : *objects) {
        if (tolva::JSON::stringMember(object, "type") != "PipeWire:Interface:Client") continue;
        const auto* id = tolva::JSON::member(object, "id");
        const auto* properties = propertiesOf(object);
        if (!id || !id->is_number_integer() || !properties) continue;
        auto pid = processID(tolva::JSON::member(*properties, "pipewire.sec.pid"));
        if (pid <= 0) pid = processID(tolva::JSON::member(*properties, "application.process.id"));
        if (pid > 0) clientProcesses[id->get<std::int64_t>()] = pid;
    }
    const std::string_view wanted = video ? "Stream/Input/Video" : "Stream/Input/Audio";
    for (const auto& object : *objects) {
        if (tolva::JSON::stringMember(object, "type") != "PipeWire:Interface:Node") continue;
        const auto* properties = propertiesOf(object);
        if (!properties || tolva::JSON::stringMember(*properties, "media.class") != wanted) continue;
        auto pid = processID(tolva::JSON::member(*properties, "application.process.id"));
        // The client's process wins over the one the node names. With client 40 mapped to 5120, a
        // node that says 2 and has client.id 40 is reported as 5120; with an unknown client it
        // stays 2.
        if (const auto* client = tolva::JSON::member(*properties, "client.id"); client && client->is_number_integer()) {
            if (const auto found = clientProcesses.find(client->get<std::int64_t>()); found != clientProcesses.end()) {
                pid = found->second;
            }
        }
        if (pid <= 0) continue;
        streams.push_back({pid, tolva::JSON::stringMember(*properties, "application.name").value_or("")});
    }
    return streams;
}

// The "#" and the full word keep out lines about other objects, such as "on source #3".
bool isSourceOutputEvent(std::string_view line) { return line.contains("on source-output #"); }

}  // namespace sentora
