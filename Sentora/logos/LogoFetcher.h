#pragma once

#include <QByteArray>
#include <QUrl>
#include <functional>
#include <optional>

namespace sentora {

// An HTTP answer to a logo fetch.
struct LogoResponse {
    int status = 0;
    QByteArray body;
};

// Fetches the pictures of web sites for the logo store.
class LogoFetcher {
public:
    // Nothing when no HTTP answer came: no connection, a time-out, a redirect to an address that
    // is not HTTPS, or a body too large to take.
    using Completion = std::function<void(std::optional<LogoResponse>)>;

    virtual ~LogoFetcher() = default;
    // Asks for `url` and calls `done` once, on the calling thread, after returning.
    virtual void fetch(const QUrl& url, Completion done) = 0;
};

}  // namespace sentora
