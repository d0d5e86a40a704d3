#pragma once

#include <QList>
#include <QSslCertificate>
#include <memory>

#include "logos/LogoFetcher.h"

class QNetworkAccessManager;

namespace sentora {

// Logo fetches over HTTPS: every request says who asks ("Sentora/1.0 (logo fetch)"), keeps no
// cookies and no cache, gives up after 8 seconds of silence, follows redirects only to HTTPS
// addresses and stops reading a body at `maxBodyBytes` (then it is too large: no answer).
class NetworkLogoFetcher final : public LogoFetcher {
public:
    static constexpr int timeoutMs = 8'000;
    static constexpr qint64 maxBodyBytes = 2'000'000;
    static constexpr const char* userAgent = "Sentora/1.0 (logo fetch)";

    // `extraAuthorities` are trusted beside the system's certificate authorities.
    explicit NetworkLogoFetcher(QList<QSslCertificate> extraAuthorities = {});
    ~NetworkLogoFetcher() override;

    // LogoFetcher
    void fetch(const QUrl& url, Completion done) override;

private:
    std::unique_ptr<QNetworkAccessManager> network_;
    QList<QSslCertificate> extraAuthorities_;
};

}  // namespace sentora
