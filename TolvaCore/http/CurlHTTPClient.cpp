#include "http/CurlHTTPClient.h"

#include <curl/curl.h>
#include <algorithm>
#include <memory>
#include <mutex>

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

struct Download {
    std::vector<std::uint8_t> body;
    std::size_t limit = 0;
    bool tooLarge = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* context) {
    auto& download = *static_cast<Download*>(context);
    const std::size_t length = size * count;
    if (download.body.size() + length > download.limit) {
        download.tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    download.body.insert(download.body.end(), data, data + length);
    return length;
}

// The whole message names where the request went without its query, which may hold a key.
HTTPError failure(const HTTPClientRequest& request, std::string_view reason) {
    return HTTPError{std::string(reason) + " (" + request.method + " " + request.url.withoutQuery() + ")"};
}

}  // namespace

CurlHTTPClient::CurlHTTPClient(std::size_t maxResponseBytes) : maxResponseBytes_(maxResponseBytes) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::expected<HTTPResponse, HTTPError> CurlHTTPClient::send(const HTTPClientRequest& request) {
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

    Download download{.limit = maxResponseBytes_};
    const auto timeoutMilliseconds = static_cast<long>(request.timeout.count());
    const long silentSeconds = std::max(1L, (timeoutMilliseconds + 999) / 1000);

    curl_easy_setopt(curl, CURLOPT_URL, request.url.string().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, allowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // The time-out is a silence limit, as in the platform's loader: a large feed may take longer
    // in total, but a server that stops sending is given up on.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMilliseconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, silentSeconds);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &download);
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
    if (download.tooLarge) return std::unexpected(failure(request, "The answer is too large"));
    if (result != CURLE_OK) return std::unexpected(failure(request, curl_easy_strerror(result)));

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return HTTPResponse{static_cast<int>(status), std::move(download.body)};
}

}  // namespace tolva
