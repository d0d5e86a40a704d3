#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "LoopbackListeners.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "http/LineAssembler.h"
#include "modelserver/OllamaClient.h"

namespace {

using namespace tolva;

// The model server's port is anyone's to take first: whatever answers is given `body`, whole or
// in pieces of `piece` bytes.
class AnsweringServer final : public HTTPClient {
public:
    AnsweringServer(std::span<const std::uint8_t> body, std::size_t piece) : body_(body), piece_(piece) {}

    std::expected<HTTPResponse, HTTPError> send(const HTTPClientRequest& request) override {
        if (request.maxResponseBytes && body_.size() > *request.maxResponseBytes) return std::unexpected(HTTPError{});
        return HTTPResponse{200, {body_.begin(), body_.end()}};
    }
    std::expected<void, HTTPError> stream(const HTTPClientRequest&, HTTPStreamReceiver& receiver) override {
        if (!receiver.receiveStatus(200)) return {};
        for (std::size_t at = 0; at < body_.size(); at += piece_) {
            if (!receiver.receiveBytes(body_.subspan(at, std::min(piece_, body_.size() - at)))) break;
        }
        return {};
    }

private:
    std::span<const std::uint8_t> body_;
    std::size_t piece_;
};

class OwnListener final : public platform::LoopbackListeners {
public:
    std::expected<std::vector<uid_t>, int> owners(std::uint16_t) const override { return std::vector{::geteuid()}; }
};

// The lines an assembler cuts from `body` in pieces, until it stops.
std::vector<std::string> assembled(std::span<const std::uint8_t> body, std::size_t piece, LineAssembler& lines) {
    std::vector<std::string> seen;
    const auto keep = [&](std::string_view line) {
        seen.emplace_back(line);
        return true;
    };
    for (std::size_t at = 0; at < body.size(); at += piece) {
        if (!lines.append(body.subspan(at, std::min(piece, body.size() - at)), keep)) return seen;
    }
    lines.finish(keep);
    return seen;
}

// Whatever the pieces, the lines are those of the whole text; a line over the limit stops the
// assembler after the lines before it.
void linesAreThoseOfTheWhole(std::span<const std::uint8_t> body, std::size_t piece) {
    std::vector<std::string> whole;
    text::forEachNonEmptyLine(fuzz::text(body.data(), body.size()),
                              [&](std::string_view line) { whole.emplace_back(line); });
    LineAssembler roomy;
    fuzz::require(assembled(body, piece, roomy) == whole, "lines cut from pieces are those of the whole");
    LineAssembler tight(16);
    const auto cut = assembled(body, piece, tight);
    fuzz::require(cut.size() <= whole.size() && std::equal(cut.begin(), cut.end(), whole.begin()),
                  "an assembler stopped at a long line has seen the lines before it");
    fuzz::require(tight.lineTooLong() || cut == whole, "only a long line stops an assembler");
}

}  // namespace

// Every answer of the local model server read as each of its replies: the model list, a chat
// reply, the version, and the download stream in pieces of 1 to 16 bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto body = fuzz::bytes(data, size);
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 16;
    AnsweringServer server(body, piece);
    const OwnListener listener;
    const OllamaClient client(server, listener, *URL::parse("http://127.0.0.1:11434"));

    (void)client.models(OllamaClient::modelsTimeout);
    (void)client.version(OllamaClient::versionTimeout);
    const auto reply = client.chat("system", "user", std::chrono::seconds(1));
    fuzz::require(reply.has_value(), "a server of the user's own is asked");
    if (*reply) fuzz::require(!unicode::trimmingWhitespace(**reply).empty(), "a chat reply is never blank");

    std::optional<Ollama::PullEvent> last;
    const auto pulled = client.pull("model", [&](const Ollama::PullEvent& event) {
        if (const auto share = event.fraction()) fuzz::require(*share >= 0 && *share <= 1, "a share lies in 0...1");
        last = event;
    });
    fuzz::require(pulled.has_value() == (last && last->status == "success"), "a pull succeeds on its last word");

    linesAreThoseOfTheWhole(body, piece);
    return 0;
}
