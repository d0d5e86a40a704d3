#pragma once

#include <cstdint>

#include "NativeMessageReader.h"
#include "SafariWebExtensionHandler.h"

namespace tolva {

// The browser's native-messaging host: reads messages from the browser on one descriptor, hands
// each to the handler and writes its answer on another, until the browser closes the input.
class NativeHost {
public:
    // Browsers take no larger message from a host; the host takes no larger one either.
    static constexpr std::uint32_t messageLimit = 1024 * 1024;

    NativeHost(const SafariWebExtensionHandler& handler, int input, int output, int errors);

    // Serves until the input ends. 0 when it ended between messages; 1 when it ended inside one
    // or the browser's side could not be read or written (said on `errors`).
    int run();

    // The frame of one answer: its length in the machine's byte order, then the bytes.
    static std::vector<std::uint8_t> frame(std::string_view json);
    // The answer that stands for a message that could not be answered.
    static std::string errorAnswer(std::string_view reason);

private:
    // The answer to a piece of the input, within the size a browser accepts.
    std::string answer(const NativeMessageReader::Piece& piece) const;
    bool write(std::string_view json) const;
    int fail(std::string_view reason) const;

    const SafariWebExtensionHandler& handler_;
    int input_;
    int output_;
    int errors_;
};

}  // namespace tolva
