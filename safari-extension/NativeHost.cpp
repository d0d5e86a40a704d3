/*
 * Runs the message loop between two descriptors: run() reads chunks, lets a NativeMessageReader
 * cut them into pieces, has answer() turn each piece into JSON and writes that back framed before
 * it takes the next, so answers leave in the order of the messages. An oversized message or answer
 * becomes an error answer and the loop goes on; a failed read or write ends it through fail(),
 * which gives the exit status 1.
 */
#include "NativeHost.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

namespace tolva {
namespace {

constexpr std::size_t readSize = 64 * 1024;

// A pipe may accept fewer bytes than offered, so the loop goes on with the rest; a call
// interrupted by a signal is repeated.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

NativeHost::NativeHost(const SafariWebExtensionHandler& handler, int input, int output, int errors)
    : handler_(handler), input_(input), output_(output), errors_(errors) {}

int NativeHost::run() {
    NativeMessageReader reader(messageLimit);
    std::array<std::uint8_t, readSize> buffer;
    while (true) {
        const ssize_t count = ::read(input_, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return fail(std::string("the browser's messages cannot be read: ") + std::strerror(errno));
        if (count == 0) break;
        std::span<const std::uint8_t> bytes(buffer.data(), static_cast<std::size_t>(count));
        // One chunk may hold several messages or just part of one. next() drops what it used from
        // the front of `bytes`, so this drains the chunk, and the reader keeps an unfinished
        // message for the next read.
        while (const auto piece = reader.next(bytes)) {
            if (!write(answer(*piece))) {
                return fail(std::string("the answer cannot be written to the browser: ") + std::strerror(errno));
            }
        }
    }
    if (!reader.isInsideMessage()) return 0;
    // With a stated length of 10 and 4 bytes of the body received, this says 6.
    const std::string reason =
        "the browser's message ended " + std::to_string(reader.missingBytes()) + " bytes before its stated length";
    (void)write(errorAnswer(reason));  // the browser may still read what its side did not close
    return fail(reason);
}

std::string NativeHost::answer(const NativeMessageReader::Piece& piece) const {
    if (const auto* oversized = std::get_if<NativeMessageReader::Oversized>(&piece)) {
        return errorAnswer("the message of " + std::to_string(oversized->length) + " bytes is over the limit of " +
                           std::to_string(messageLimit) + " bytes");
    }
    std::string json = handler_.beginRequest(std::get<NativeMessageReader::Message>(piece).bytes);
    if (json.size() > messageLimit) {
        // The browser would drop the connection; a shortened list would unblock pages unseen.
        return errorAnswer("the list of blocked pages takes " + std::to_string(json.size()) +
                           " bytes, over the browser's limit of " + std::to_string(messageLimit) + " bytes");
    }
    return json;
}

bool NativeHost::write(std::string_view json) const { return writeAll(output_, frame(json)); }

int NativeHost::fail(std::string_view reason) const {
    const std::string line = "tolva-browser-host: " + std::string(reason) + "\n";
    (void)writeAll(errors_, bytesOf(line));
    return 1;
}

std::vector<std::uint8_t> NativeHost::frame(std::string_view json) {
    // The prefix counts the JSON alone: the 12 bytes of {"pages":[]} make a frame of 16.
    const auto length = static_cast<std::uint32_t>(json.size());
    std::vector<std::uint8_t> bytes(NativeMessageReader::lengthPrefixSize + json.size());
    std::memcpy(bytes.data(), &length, NativeMessageReader::lengthPrefixSize);
    std::memcpy(bytes.data() + NativeMessageReader::lengthPrefixSize, json.data(), json.size());
    return bytes;
}

std::string NativeHost::errorAnswer(std::string_view reason) {
    // dump() escapes quotes in the reason, but throws when it is not valid UTF-8.
    return nlohmann::json{{"error", std::string(reason)}}.dump();
}

}  // namespace tolva
