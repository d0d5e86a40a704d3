/*
 * Turns a JSON list of steps into typed actions and plays them against the simulated source.
 * Parsing is strict and all or nothing: helpers throw on the first bad value, and parse turns that
 * into an error text naming the step, so no exception for a malformed step reaches the caller.
 * Accepted steps are sorted by time, and play puts one task for each on the queue, which calls the
 * source and logs the outcome.
 */
#include "source/SimulatedScenario.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "Log.h"
#include "attribution/AuditToken.h"

namespace tolva {
namespace {

using nlohmann::json;

// Thrown by the helpers below and caught in parse, which puts the step's number before the reason.
// It must not leave this file's parsing, as it does not derive from std::exception.
struct Invalid {
    std::string reason;
};

[[noreturn]] void fail(std::string reason) { throw Invalid{std::move(reason)}; }

// The reference points into the parsed document and is good only as long as that lives. A value
// that is no object has no members either, so "open": 5 ends as a missing "id".
const json& member(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) fail(std::string("missing \"") + key + "\"");
    return *found;
}

UUID flowID(const json& object) {
    const auto& text = member(object, "id");
    if (!text.is_string()) fail("\"id\" is not text");
    auto id = UUID::parse(text.get<std::string>());
    if (!id) fail("\"id\" is not a UUID");
    return *id;
}

template <class T>
T number(const json& object, const char* key, T fallback) {
    const auto found = object.find(key);
    if (found == object.end()) return fallback;
    const auto outOfRange = [&] {
        fail(std::string("\"") + key + "\" is not a whole number from " +
             std::to_string(std::numeric_limits<T>::min()) + " to " + std::to_string(std::numeric_limits<T>::max()));
    };
    // Unsigned values are read first and as 64 bits unsigned, because byte counts and offsets may
    // exceed what a signed 64-bit number holds. The branch below is then left with the negative
    // ones.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (!std::in_range<T>(value)) outOfRange();
        return static_cast<T>(value);
    }
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        if (!std::in_range<T>(value)) outOfRange();
        return static_cast<T>(value);
    }
    outOfRange();
    // Not reached, since outOfRange throws; the lambda's type does not say so, and the function
    // needs a return.
    return fallback;
}

// Two digits make one byte, the high one first: "1f" gives 1 * 16 + 15 = 31. Empty text gives no
// bytes and is accepted.
std::vector<std::uint8_t> hexBytes(const std::string& hex) {
    if (hex.size() % 2 != 0) fail("\"hex\" has an odd number of digits");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(hex.size() / 2);
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        fail("\"hex\" holds a character that is not a hexadecimal digit");
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
    }
    return bytes;
}

// Keys left out keep the defaults of FlowDescription, so a flow with only an "id" is an outbound
// TCP socket flow.
SimulatedScenario::Open openStep(const json& object) {
    FlowDescription flow;
    flow.identifier = flowID(object);
    if (const auto socket = object.find("socket"); socket != object.end()) {
        if (!socket->is_boolean()) fail("\"socket\" is not true or false");
        flow.isSocketFlow = socket->get<bool>();
    }
    // "pidVersion", "uid" and "gid" count only beside a "pid" and are 0 when left out. The app and
    // the process get the same token, so a scenario cannot describe a flow made by one process for
    // another.
    if (object.contains("pid")) {
        const AuditToken token{.pid = number<std::int32_t>(object, "pid", 0),
                               .pidVersion = number<std::int32_t>(object, "pidVersion", 0),
                               .uid = number<std::uint32_t>(object, "uid", 0),
                               .gid = number<std::uint32_t>(object, "gid", 0)};
        flow.appAuditToken = token.bytes();
        flow.processAuditToken = token.bytes();
    }
    // A "port" without a "host" is ignored.
    if (const auto host = object.find("host"); host != object.end()) {
        if (!host->is_string()) fail("\"host\" is not text");
        flow.remoteEndpoint = FlowEndpoint{host->get<std::string>(), number<std::uint16_t>(object, "port", 0)};
    }
    if (const auto protocol = object.find("protocol"); protocol != object.end()) {
        // Comparing a JSON value of another type with text is simply false, so a number falls
        // through to the branch that reads it as 0 to 255.
        if (*protocol == "tcp") {
            flow.socketProtocol = 6;
        } else if (*protocol == "udp") {
            flow.socketProtocol = 17;
        } else if (protocol->is_number_integer()) {
            flow.socketProtocol = number<std::uint8_t>(object, "protocol", 0);
        } else {
            fail("\"protocol\" is not \"tcp\", \"udp\" or a number");
        }
    }
    if (const auto direction = object.find("direction"); direction != object.end()) {
        if (*direction == "outbound") {
            flow.direction = FlowDirection::outbound;
        } else if (*direction == "inbound") {
            flow.direction = FlowDirection::inbound;
        } else if (*direction == "unspecified") {
            flow.direction = FlowDirection::unspecified;
        } else {
            fail("\"direction\" is not \"outbound\", \"inbound\" or \"unspecified\"");
        }
    }
    if (const auto hostname = object.find("hostname"); hostname != object.end()) {
        if (!hostname->is_string()) fail("\"hostname\" is not text");
        flow.remoteHostname = hostname->get<std::string>();
    }
    return {std::move(flow)};
}

// The offset is taken as written, 0 when left out, and is not carried on from earlier steps: after
// 100 bytes at offset 0, the next piece must say 100 itself.
SimulatedScenario::Data dataStep(const json& object, bool inbound) {
    const auto& hex = member(object, "hex");
    if (!hex.is_string()) fail("\"hex\" is not text");
    return {flowID(object), inbound, number<std::uint64_t>(object, "offset", 0), hexBytes(hex.get<std::string>())};
}

SimulatedScenario::Report reportStep(const json& object) {
    const auto& event = member(object, "event");
    FlowReport::Event kind;
    if (event == "statistics") {
        kind = FlowReport::Event::statistics;
    } else if (event == "closed") {
        kind = FlowReport::Event::flowClosed;
    } else {
        fail("\"event\" is not \"statistics\" or \"closed\"");
    }
    return {flowID(object), kind, number<std::uint64_t>(object, "bytesIn", 0),
            number<std::uint64_t>(object, "bytesOut", 0)};
}

SimulatedScenario::Step step(const json& object) {
    if (!object.is_object()) fail("not an object");
    SimulatedScenario::Step parsed;
    const auto& at = member(object, "at");
    // The type is checked first, because get<double>() throws on a value that is not a number.
    if (!at.is_number() || at.get<double>() < 0) fail("\"at\" is not a number of seconds");
    parsed.at = at.get<double>();
    // The first key found in this order wins and other keys are ignored, so a step with both
    // "open" and "report" only opens. The checks must stay: operator[] on a const object requires
    // the key to exist.
    if (object.contains("open")) {
        parsed.action = openStep(object["open"]);
    } else if (object.contains("outbound")) {
        parsed.action = dataStep(object["outbound"], false);
    } else if (object.contains("inbound")) {
        parsed.action = dataStep(object["inbound"], true);
    } else if (object.contains("report")) {
        parsed.action = reportStep(object["report"]);
    } else {
        fail("no \"open\", \"outbound\", \"inbound\" or \"report\"");
    }
    return parsed;
}

const char* verdictName(NewFlowVerdict::Kind kind) {
    switch (kind) {
        case NewFlowVerdict::Kind::allow: return "allow";
        case NewFlowVerdict::Kind::drop: return "drop";
        case NewFlowVerdict::Kind::pause: return "pause";
        case NewFlowVerdict::Kind::filterData: return "filter data";
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // when a new kind has no name here.
    return "?";
}

const char* verdictName(DataVerdict::Kind kind) {
    switch (kind) {
        case DataVerdict::Kind::allow: return "allow";
        case DataVerdict::Kind::drop: return "drop";
        case DataVerdict::Kind::passAndPeek: return "pass and peek";
    }
    return "?";
}

}  // namespace

std::expected<SimulatedScenario, std::string> SimulatedScenario::parse(std::string_view text) {
    // With exceptions turned off, malformed text gives a discarded value instead of a throw. Empty
    // text counts as malformed, while "[]" is a valid scenario without steps.
    const auto document = json::parse(text, nullptr, false);
    if (document.is_discarded()) return std::unexpected("the scenario is not JSON");
    if (!document.is_array()) return std::unexpected("the scenario is not a list of steps");
    SimulatedScenario scenario;
    for (std::size_t index = 0; index < document.size(); ++index) {
        try {
            scenario.steps_.push_back(step(document[index]));
        } catch (const Invalid& invalid) {
            // Steps are counted from 1 in the order of the file, which is why sorting waits until
            // all are parsed.
            return std::unexpected("step " + std::to_string(index + 1) + ": " + invalid.reason);
        } catch (const json::exception& error) {
            return std::unexpected("step " + std::to_string(index + 1) + ": " + error.what());
        }
    }
    // Stable, to keep the file's order for equal times: steps A at 2, B at 0 and C at 2 become B,
    // A, C.
    std::stable_sort(scenario.steps_.begin(), scenario.steps_.end(),
                     [](const Step& a, const Step& b) { return a.at < b.at; });
    return scenario;
}

std::expected<SimulatedScenario, std::string> SimulatedScenario::load(const std::filesystem::path& file) {
    // Reads errno, so it has to be called right after the failed operation, before another call
    // can change it.
    const auto unreadable = [&] {
        return std::unexpected("cannot read " + file.string() + ": " + std::strerror(errno));
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return unreadable();
    std::string text;
    // The last read is usually short and fails, yet its bytes count, hence the look at gcount(). A
    // file of 70000 bytes gives 65536, then 4464, then 0, which ends the loop.
    std::array<char, 65536> chunk;
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) text.append(chunk.data(), in.gcount());
    // A folder opens, but gives no bytes: that is no empty scenario.
    if (in.bad()) return unreadable();
    return parse(text);
}

void SimulatedScenario::play(SimulatedFlowSource& source, SerialQueue& queue) const {
    auto log = platform::logger("simulated-source");
    for (const auto& planned : steps_) {
        // Each task owns a copy of its action, so the scenario may be destroyed before the steps
        // run; the source is held by reference only. The times all count from this call, not from
        // the step before.
        queue.asyncAfter(planned.at, [&source, log, action = planned.action] {
            if (const auto* open = std::get_if<Open>(&action)) {
                // A flow the filter holds is logged as "pause"; the verdict it is resumed with
                // later is not logged here, but can be read through resumedVerdict.
                const auto verdict = source.open(open->flow);
                log->info("flow {} opened: {}", open->flow.identifier.uuidString(), verdictName(verdict.kind));
            } else if (const auto* data = std::get_if<Data>(&action)) {
                const auto verdict = data->inbound ? source.inboundData(data->id, data->offset, data->bytes)
                                                   : source.outboundData(data->id, data->offset, data->bytes);
                log->info("flow {} {} data at {}: {}", data->id.uuidString(), data->inbound ? "inbound" : "outbound",
                          data->offset, verdictName(verdict.kind));
            } else if (const auto* report = std::get_if<Report>(&action)) {
                // A report has no verdict, so the log line only says that the step ran, even when
                // the source had no filter to pass it to.
                source.report(report->id, report->event, report->bytesIn, report->bytesOut);
                log->info("flow {} reported", report->id.uuidString());
            }
        });
    }
}

}  // namespace tolva
