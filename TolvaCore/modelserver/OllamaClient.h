#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/URL.h"
#include "http/HTTPClient.h"
#include "modelserver/Ollama.h"
#include "modelserver/OllamaSetup.h"
#include "modelserver/PullEvent.h"

namespace tolva::platform {
class LoopbackListeners;
}

namespace tolva {

// The one way to the local model server: its version, its models, a chat question and the model
// download, each a single request with no retry and no state kept between calls. A copy shares
// the HTTP client and the listener table it was given, which must outlive it.
class OllamaClient {
public:
    // How long the server is asked to keep the model loaded after a chat.
    static constexpr std::string_view keepAlive = "10m";
    // The longest silence of the server during a model download (never a limit on its length).
    static constexpr std::chrono::milliseconds pullTimeout{120'000};
    // Time-outs of the readiness check.
    static constexpr std::chrono::milliseconds versionTimeout{2'000};
    static constexpr std::chrono::milliseconds modelsTimeout{3'000};
    // The most a whole answer may hold: a chat reply within the model's context is some
    // kilobytes, a model list some hundred bytes a model.
    static constexpr std::size_t maxAnswerBytes = 1u << 20;

    // A download that the server refused, failed or left unfinished.
    struct PullError {
        std::string message;
        friend bool operator==(const PullError&, const PullError&) = default;
    };
    // A download fails with the server's reason, or with the transport's error as it stands.
    using PullFailure = std::variant<PullError, HTTPError>;

    // A chat that was not sent: the server's port is held by a program that may not read the
    // user's orders and host names.
    struct UntrustedServer {
        std::string message;
    };

    OllamaClient(HTTPClient& session, const platform::LoopbackListeners& listeners, URL base = Ollama::baseURL());

    // The body of a GET of `path` under the base address when the server answers 200 within
    // `timeout`, all of it.
    std::optional<std::vector<std::uint8_t>> get(std::string_view path, std::chrono::milliseconds timeout) const;
    // The server's version text; nothing when it does not answer one.
    std::optional<std::string> version(std::chrono::milliseconds timeout) const;
    // The names of the installed models; empty when the list cannot be had.
    std::vector<std::string> models(std::chrono::milliseconds timeout) const;

    // The default model's answer to a system text and a user text; nothing when the server gives
    // none (not running, no whole reply within `timeout`, a reply over `maxAnswerBytes`, an
    // error, a blank reply). Refused, without sending, when the server's port is held by another
    // user than root or the current one.
    std::expected<std::optional<std::string>, UntrustedServer> chat(std::string_view system, std::string_view user,
                                                                    std::chrono::milliseconds timeout) const;

    // Downloads `model` into the server, calling `progress` with each event of the stream in order
    // (the next line is read only after it returns). Succeeds when the last event says "success".
    std::expected<void, PullFailure> pull(std::string_view model,
                                          const std::function<void(const Ollama::PullEvent&)>& progress) const;

    // The server's readiness now: its version (2 s), then its models (3 s), judged with the
    // installation flag.
    Ollama::Setup setupState(bool installed) const;

private:
    // True when the server may be sent private text, false when no server listens.
    std::expected<bool, UntrustedServer> serverMayRead() const;
    std::optional<URL> address(std::string_view path) const;

    HTTPClient* session_;
    const platform::LoopbackListeners* listeners_;
    URL base_;
};

// What a failed download says to the user.
std::string describe(const OllamaClient::PullFailure& failure);

}  // namespace tolva
