/*
 * Sends the local model server its requests and reads the JSON it answers with. GET answers pass
 * through get(), which gives nothing on a failed request or a status other than 200; version() and
 * models() then parse the body. A chat first checks who holds the server's port, because the texts
 * it carries are private. A download is streamed: PullStream cuts the bytes into lines, turns
 * lines into events, and is asked for the outcome after the stream has ended. The readiness check
 * joins the version and model answers and leaves the verdict to Ollama::setup.
 */
#include "modelserver/OllamaClient.h"

#include <unistd.h>

#include <cstring>

#include "LoopbackListeners.h"
#include "foundation/Localization.h"
#include "foundation/Unicode.h"
#include "http/LineAssembler.h"
#include "json/FieldCoding.h"
#include "json/Fields.h"
#include "json/JSONDocument.h"

namespace tolva {
namespace {

// The chat request. The server is sent its keys in sorted order, so they are declared so.
struct ChatMessage {
    std::string content;
    std::string role;
};
struct ChatOptions {
    double minP = 0.0;
    int numCtx = 4096;
    double temperature = 0.6;
    int topK = 0;
    double topP = 1.0;
};
struct ChatRequest {
    std::string keepAlive;
    std::vector<ChatMessage> messages;
    std::string model;
    ChatOptions options;
    // chatReply() parses the body as a single JSON object, so the reply must not come as a stream
    // of pieces.
    bool stream = false;
    bool think = false;
};
struct PullRequest {
    std::string model;
    // Streaming gives PullStream its progress lines, and keeps the server from being silent for
    // the whole download, which pullTimeout would cut off.
    bool stream = true;
};

}  // namespace
}  // namespace tolva

// The coding macros stand at global scope, so the namespaces are closed around them. The
// definitions follow the field tables because they take them as arguments.
TOLVA_JSON_DECLARE_CODING(tolva::ChatMessage);
TOLVA_JSON_DECLARE_CODING(tolva::ChatOptions);
TOLVA_JSON_DECLARE_CODING(tolva::ChatRequest);
TOLVA_JSON_DECLARE_CODING(tolva::PullRequest);

namespace tolva {
namespace {

constexpr auto chatMessageFields =
    JSON::fields<ChatMessage>(JSON::field("content", &ChatMessage::content), JSON::field("role", &ChatMessage::role));
constexpr auto chatOptionsFields =
    JSON::fields<ChatOptions>(JSON::field("min_p", &ChatOptions::minP), JSON::field("num_ctx", &ChatOptions::numCtx),
                              JSON::field("temperature", &ChatOptions::temperature),
                              JSON::field("top_k", &ChatOptions::topK), JSON::field("top_p", &ChatOptions::topP));
constexpr auto chatRequestFields = JSON::fields<ChatRequest>(
    JSON::field("keep_alive", &ChatRequest::keepAlive), JSON::field("messages", &ChatRequest::messages),
    JSON::field("model", &ChatRequest::model), JSON::field("options", &ChatRequest::options),
    JSON::field("stream", &ChatRequest::stream), JSON::field("think", &ChatRequest::think));
constexpr auto pullRequestFields =
    JSON::fields<PullRequest>(JSON::field("model", &PullRequest::model), JSON::field("stream", &PullRequest::stream));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::ChatMessage, tolva::chatMessageFields);
TOLVA_JSON_DEFINE_CODING(tolva::ChatOptions, tolva::chatOptionsFields);
TOLVA_JSON_DEFINE_CODING(tolva::ChatRequest, tolva::chatRequestFields);
TOLVA_JSON_DEFINE_CODING(tolva::PullRequest, tolva::pullRequestFields);

namespace tolva {
namespace {

const HTTPClientRequest::Header jsonContent{"Content-Type", "application/json"};

// The text of a chat reply, or nothing unless the body is a JSON object with a "message" object
// whose "content" is not blank. An "error" key rejects the reply by its mere presence, even beside
// a message.
std::optional<std::string> chatReply(std::span<const std::uint8_t> body) {
    const auto reply = JSON::parse(body);
    if (!reply || !reply->is_object() || reply->empty() || reply->contains("error")) return std::nullopt;
    const JSON::Value* message = JSON::member(*reply, "message");
    if (!message || !message->is_object()) return std::nullopt;
    auto content = JSON::stringMember(*message, "content");
    // Trimming serves the blank test alone; the caller gets the content with its own whitespace.
    if (!content || unicode::trimmingWhitespace(*content).empty()) return std::nullopt;
    return content;
}

// Nothing means the list could not be read, while an empty vector means the server has no models.
// An entry without a "name" string falls back to its "model" string, and one with neither is
// skipped: [{"name":"a:1"},{"model":"b:2"},{}] gives "a:1" and "b:2".
std::optional<std::vector<std::string>> modelNames(std::span<const std::uint8_t> body) {
    const auto list = JSON::parse(body);
    if (!list) return std::nullopt;
    const JSON::Value* models = JSON::member(*list, "models");
    if (!models || !JSON::isArrayOfObjects(*models)) return std::nullopt;
    std::vector<std::string> names;
    for (const auto& model : *models) {
        if (auto name = JSON::stringMember(model, "name")) {
            names.push_back(std::move(*name));
        } else if (auto tag = JSON::stringMember(model, "model")) {
            names.push_back(std::move(*tag));
        }
    }
    return names;
}

// Reads the download stream line by line and remembers how it ended.
class PullStream final : public HTTPStreamReceiver {
public:
    explicit PullStream(const std::function<void(const Ollama::PullEvent&)>& progress) : progress_(progress) {}

    // HTTPStreamReceiver
    bool receiveStatus(int status) override {
        // Stored before the verdict, so that outcome() can still name a refused status, as in
        // "HTTP 404".
        status_ = status;
        return status == 200;
    }
    bool receiveBytes(std::span<const std::uint8_t> bytes) override {
        // A chunk may end in the middle of a line; the assembler holds the rest until more bytes
        // come or outcome() finishes it. The answer of take() says whether reading goes on.
        return lines_.append(bytes, [this](std::string_view line) { return take(line); });
    }

    // How the download ended once the server closed the stream.
    std::expected<void, OllamaClient::PullFailure> outcome(const HTTPClientRequest& request) {
        // The checks run from the outermost cause inwards: a refused status, an overlong line, the
        // server's own error, then the last event seen.
        if (status_ != 200) return failure("HTTP " + std::to_string(status_));
        if (lines_.lineTooLong()) {
            return std::unexpected(HTTPError{"A line of the answer is too long (" + request.method + " " +
                                             request.url.withoutQuery() + ")"});
        }
        // The last line may lack a line break, so it is handed over here. That line can itself
        // carry the error, which is why serverError_ is tested again below. After an earlier error
        // nothing more is read, so the first reason stands.
        if (!serverError_) lines_.finish([this](std::string_view line) { return take(line); });
        if (serverError_) return failure(*serverError_);
        if (!last_) return failure("no answer");
        // The final event alone decides: a stream that breaks off after "pulling manifest" fails
        // with that text.
        if (last_->status != "success") return failure(last_->status);
        return {};
    }

private:
    static std::unexpected<OllamaClient::PullFailure> failure(std::string message) {
        return std::unexpected<OllamaClient::PullFailure>(OllamaClient::PullError{std::move(message)});
    }

    // Returns false to stop reading. A line that is no event is passed over, and an error line is
    // kept for outcome() without reaching the progress callback.
    bool take(std::string_view line) {
        auto event = Ollama::PullEvent::parse(line);
        if (!event) return true;
        if (event->error) {
            serverError_ = *event->error;
            return false;
        }
        // The callback must run before the move below, which empties the event.
        progress_(*event);
        last_ = std::move(*event);
        return true;
    }

    // A reference, not a copy: the callback has to outlive this object, as it does within pull().
    const std::function<void(const Ollama::PullEvent&)>& progress_;
    LineAssembler lines_;
    int status_ = 0;
    std::optional<Ollama::PullEvent> last_;
    std::optional<std::string> serverError_;
};

}  // namespace

OllamaClient::OllamaClient(HTTPClient& session, const platform::LoopbackListeners& listeners, URL base)
    : session_(&session), listeners_(&listeners), base_(std::move(base)) {}

std::optional<URL> OllamaClient::address(std::string_view path) const {
    std::string text = base_.string();
    if (!text.ends_with('/')) text += '/';
    text += path;
    return URL::parse(text);
}

std::optional<std::vector<std::uint8_t>> OllamaClient::get(std::string_view path,
                                                           std::chrono::milliseconds timeout) const {
    const auto url = address(path);
    if (!url) return std::nullopt;
    // The same span limits both the silence and the whole exchange, so a server that sends slowly
    // cannot stretch the call beyond it.
    auto response = session_->send(
        HTTPClientRequest{.url = *url, .timeout = timeout, .deadline = timeout, .maxResponseBytes = maxAnswerBytes});
    if (!response || response->status != 200) return std::nullopt;
    return std::move(response->body);
}

std::optional<std::string> OllamaClient::version(std::chrono::milliseconds timeout) const {
    const auto body = get("api/version", timeout);
    if (!body) return std::nullopt;
    const auto answer = JSON::parse(*body);
    if (!answer) return std::nullopt;
    return JSON::stringMember(*answer, "version");
}

// A failed request and an empty list look alike to the caller; after a good version answer,
// setupState() then reports a missing model in both cases.
std::vector<std::string> OllamaClient::models(std::chrono::milliseconds timeout) const {
    const auto body = get("api/tags", timeout);
    if (!body) return {};
    return modelNames(*body).value_or(std::vector<std::string>{});
}

std::expected<bool, OllamaClient::UntrustedServer> OllamaClient::serverMayRead() const {
    // The owner can only be told for a server on this machine's loopback address.
    if (base_.host() != "127.0.0.1") {
        return std::unexpected(UntrustedServer{
            localizedFormat("The model server at %@ is not on this computer's loopback address; Vigila sends it "
                            "nothing.",
                            {base_.withoutQuery()})});
    }
    // An address without a port means port 80, the HTTP default.
    const std::uint16_t port = base_.port().value_or(80);
    const auto owners = listeners_->owners(port);
    if (!owners) {
        return std::unexpected(UntrustedServer{localizedFormat(
            "Vigila could not tell who runs the model server on port %lld (%@), so it sends it nothing.",
            {port, std::strerror(owners.error())})});
    }
    const uid_t self = ::geteuid();
    // A port can have several listeners, and a single foreign one is enough to refuse: with owners
    // 0 and 1001 and the current user 1000, the message names 1001. Root is accepted because a
    // system service may run as root.
    for (const uid_t owner : *owners) {
        if (owner != 0 && owner != self) {
            return std::unexpected(UntrustedServer{localizedFormat(
                "The program on the model server's port %lld belongs to another user (user id %lld), so Vigila "
                "sends it nothing. Stop that program, then start the model server as yourself or as a system "
                "service.",
                {port, static_cast<long long>(owner)})});
        }
    }
    // No owner means that nothing listens, which is not an error but leaves nobody to send to.
    return !owners->empty();
}

std::expected<std::optional<std::string>, OllamaClient::UntrustedServer> OllamaClient::chat(
    std::string_view system, std::string_view user, std::chrono::milliseconds timeout) const {
    // This has to come before the request is sent. A refusal reaches the caller as an error with a
    // message for the user, while a server that is not listening gives the same "nothing" as a
    // failed reply.
    const auto mayRead = serverMayRead();
    if (!mayRead) return std::unexpected(mayRead.error());
    if (!*mayRead) return std::nullopt;
    const auto url = address("api/chat");
    if (!url) return std::nullopt;

    // The members left out keep their defaults: the sampling options, no streaming and no
    // thinking. Designated initialisers must follow the order in which the struct declares its
    // members.
    const ChatRequest body{
        .keepAlive = std::string(keepAlive),
        .messages = {{std::string(system), "system"}, {std::string(user), "user"}},
        .model = std::string(Ollama::defaultModel),
    };
    // The reply comes whole or not at all: a server that trickles it is given up on at the time-out.
    const auto response = session_->send(HTTPClientRequest{.url = *url,
                                                           .method = "POST",
                                                           .headers = {jsonContent},
                                                           .body = JSON::encode(body),
                                                           .timeout = timeout,
                                                           .deadline = timeout,
                                                           .maxResponseBytes = maxAnswerBytes});
    if (!response || response->status != 200) return std::nullopt;
    return chatReply(response->body);
}

std::expected<void, OllamaClient::PullFailure> OllamaClient::pull(
    std::string_view model, const std::function<void(const Ollama::PullEvent&)>& progress) const {
    const auto url = address("api/pull");
    if (!url) return std::unexpected(PullError{"no answer"});
    // Unlike get() and chat(), this sets no deadline, since a download of gigabytes may take long
    // as long as the server keeps sending.
    const HTTPClientRequest request{.url = *url,
                                    .method = "POST",
                                    .headers = {jsonContent},
                                    .body = JSON::encode(PullRequest{.model = std::string(model)}),
                                    .timeout = pullTimeout};
    PullStream stream(progress);
    const auto ended = session_->stream(request, stream);
    // A transport error is passed on unchanged. A stream that ended normally may still hold an
    // error line or stop short of "success", so outcome() decides then.
    if (!ended) return std::unexpected(ended.error());
    return stream.outcome(request);
}

Ollama::Setup OllamaClient::setupState(bool installed) const {
    const auto reported = version(versionTimeout);
    // Without a version the models are not asked for, so a silent server costs the 2 s of the
    // first time-out and not 5 s for both.
    if (!reported) return installed ? Ollama::Setup::notRunning() : Ollama::Setup::notInstalled();
    return Ollama::setup(installed, reported, models(modelsTimeout), Ollama::defaultModel);
}

// Works because both alternatives have a "message" member; a new alternative needs one too.
std::string describe(const OllamaClient::PullFailure& failure) {
    return std::visit([](const auto& error) { return error.message; }, failure);
}

}  // namespace tolva
