#include "http/CurlHTTPClient.h"

#include <curl/curl.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace tolva {
namespace {

constexpr const char* userAgent = "Sentora/1.0";
constexpr const char* allowedProtocols = "http,https";

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// One transfer's state, shared with curl's callbacks.
struct Transfer {
    CURL* curl = nullptr;
    HTTPStreamReceiver* receiver = nullptr;
    bool statusDelivered = false;
    bool stoppedByReceiver = false;
    const Clock& clock;
    // The silence limit, in seconds: curl's own low-speed check averages over several seconds,
    // so a server that falls silent after sending much would be given up on late.
    double silenceLimit = 0;
    std::optional<double> deadline;  // seconds from `started`
    Date started = clock.now();
    curl_off_t bytesMoved = 0;
    Date lastActivity = started;
    bool silent = false;
    bool overran = false;

    // Whether the exchange has run past its deadline (and so must stop).
    bool isOverDeadline(Date now) {
        if (deadline && now.secondsSince(started) > *deadline) overran = true;
        return overran;
    }

    bool deliverStatus() {
        statusDelivered = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return receiver->receiveStatus(static_cast<int>(status));
    }
};

// Bytes are activity as they arrive, whenever curl next reports its progress.
std::size_t receive(char* data, std::size_t size, std::size_t count, void* context) {
    auto& transfer = *static_cast<Transfer*>(context);
    const std::size_t length = size * count;
    const Date now = transfer.clock.now();
    if (transfer.isOverDeadline(now)) return 0;  // makes curl stop with a write error
    transfer.lastActivity = now;
    const bool goOn = (transfer.statusDelivered || transfer.deliverStatus()) &&
                      transfer.receiver->receiveBytes({reinterpret_cast<const std::uint8_t*>(data), length});
    if (goOn) return length;
    transfer.stoppedByReceiver = true;
    return 0;  // makes curl stop with a write error
}

// Curl calls it as bytes move, and about once a second while none do.
int watchTime(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& transfer = *static_cast<Transfer*>(context);
    const Date now = transfer.clock.now();
    if (transfer.isOverDeadline(now)) return 1;  // makes curl stop
    if (downloaded + uploaded != transfer.bytesMoved) {
        transfer.bytesMoved = downloaded + uploaded;
        transfer.lastActivity = now;
        return 0;
    }
    if (now.secondsSince(transfer.lastActivity) <= transfer.silenceLimit) return 0;
    transfer.silent = true;
    return 1;
}

double seconds(std::chrono::milliseconds span) { return std::chrono::duration<double>(span).count(); }

const Clock& steadyClock() {
    static const SteadyClock clock;
    return clock;
}

// The whole message names where the request went without its query, which may hold a key.
HTTPError failure(const HTTPClientRequest& request, std::string_view reason) {
    return HTTPError{std::string(reason) + " (" + request.method + " " + request.url.withoutQuery() + ")"};
}

// Keeps a whole answer, up to a limit.
class Collector final : public HTTPStreamReceiver {
public:
    explicit Collector(std::size_t limit) : limit_(limit) {}

    bool receiveStatus(int status) override {
        response_.status = status;
        return true;
    }
    bool receiveBytes(std::span<const std::uint8_t> bytes) override {
        if (response_.body.size() + bytes.size() > limit_) {
            tooLarge_ = true;
            return false;
        }
        response_.body.insert(response_.body.end(), bytes.begin(), bytes.end());
        return true;
    }

    bool tooLarge() const { return tooLarge_; }
    HTTPResponse take() { return std::move(response_); }

private:
    std::size_t limit_;
    bool tooLarge_ = false;
    HTTPResponse response_;
};

}  // namespace

CurlHTTPClient::CurlHTTPClient(std::size_t maxResponseBytes) : CurlHTTPClient(maxResponseBytes, steadyClock()) {}

CurlHTTPClient::CurlHTTPClient(std::size_t maxResponseBytes, const Clock& clock)
    : maxResponseBytes_(maxResponseBytes), clock_(clock) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::expected<HTTPResponse, HTTPError> CurlHTTPClient::send(const HTTPClientRequest& request) {
    Collector collector(std::min(maxResponseBytes_, request.maxResponseBytes.value_or(maxResponseBytes_)));
    const auto ended = stream(request, collector);
    if (collector.tooLarge()) return std::unexpected(failure(request, "The answer is too large"));
    if (!ended) return std::unexpected(ended.error());
    return collector.take();
}

std::expected<void, HTTPError> CurlHTTPClient::stream(const HTTPClientRequest& request, HTTPStreamReceiver& receiver) {
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) return std::unexpected(failure(request, "Could not start a transfer"));
    CURL* curl = handle.get();

    std::unique_ptr<curl_slist, HeaderListDeleter> headers;
    for (const auto& [name, value] : request.headers) {
        const std::string line = name + ": " + value;
        curl_slist* extended = curl_slist_append(headers.get(), line.c_str());
        if (!extended) return std::unexpected(failure(request, "Out of memory"));
        if (!headers) headers.reset(extended);  // later appends keep the same head
    }

    Transfer transfer{.curl = curl, .receiver = &receiver, .clock = clock_, .silenceLimit = seconds(request.timeout)};
    if (request.deadline) transfer.deadline = seconds(*request.deadline);

    curl_easy_setopt(curl, CURLOPT_URL, request.url.string().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // The time-out is a silence limit, as in the platform's loader: a large feed or a model
    // download may take far longer in total, but a server that stops sending is given up on.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchTime);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    if (request.body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    }
    if (request.method == "GET" && !request.body) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method != "POST") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (!request.body) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    }

    const CURLcode result = curl_easy_perform(curl);
    if (transfer.stoppedByReceiver) return {};
    if (transfer.overran) {
        return std::unexpected(
            failure(request, "Timed out: no whole answer within " + std::to_string(request.deadline->count()) + " ms"));
    }
    if (transfer.silent) {
        return std::unexpected(
            failure(request, "Timed out: nothing received for " + std::to_string(request.timeout.count()) + " ms"));
    }
    if (result != CURLE_OK) return std::unexpected(failure(request, curl_easy_strerror(result)));
    // An answer without a body reaches the receiver only here.
    if (!transfer.statusDelivered) transfer.deliverStatus();
    return {};
}

}  // namespace tolva
