/*
 * Turns one address into one asynchronous answer: a status with its body, or nothing. fetch sets
 * up the request, and three handlers on the reply then steer it: one judges redirects, one watches
 * the size, and one reports the outcome. The first two stop a transfer by aborting the reply,
 * which also ends in the finished handler, so done is called from a single place once a request is
 * under way.
 */
#include "logos/NetworkLogoFetcher.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace sentora {

NetworkLogoFetcher::NetworkLogoFetcher(QList<QSslCertificate> extraAuthorities)
    : network_(std::make_unique<QNetworkAccessManager>()), extraAuthorities_(std::move(extraAuthorities)) {
    // Nothing of one fetch stays for the next: no cookies, no cache.
    network_->setCookieJar(nullptr);
    network_->setCache(nullptr);
}

NetworkLogoFetcher::~NetworkLogoFetcher() = default;

void NetworkLogoFetcher::fetch(const QUrl& url, Completion done) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(userAgent));
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Each redirect is checked below: it must stay on HTTPS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    if (!extraAuthorities_.isEmpty()) {
        // Starts from a copy of the default configuration, so the extra authorities join those
        // already in it and other connections keep their settings.
        auto tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraAuthorities_);
        request.setSslConfiguration(tls);
    }
    // Decided before any request is made. The answer is queued on network_, so it is dropped if
    // the fetcher is destroyed first.
    if (url.scheme() != u"https") {
        // Called after returning, as every answer is.
        QMetaObject::invokeMethod(
            network_.get(), [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }

    QNetworkReply* reply = network_->get(request);
    // Shared by the two handlers below. abort() emits finished itself, so the flag has to be set
    // before that call.
    auto tooLarge = std::make_shared<bool>(false);
    // Under the user-verified policy a redirect waits until redirectAllowed is emitted.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& target) {
        if (target.scheme() == u"https") {
            Q_EMIT reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64) {
        if (received < maxBodyBytes) return;
        *tooLarge = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, tooLarge, done = std::move(done)] {
        // The reply is still emitting its signal here, so it may only be deleted later; its body
        // stays readable until then.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A status other than success is an answer too; errors below the content ones are not.
        const auto error = reply->error();
        // Qt numbers connection and proxy errors below the content errors: a 404 or a 500 passes
        // with its status, a refused connection or an abort gives no answer.
        const bool answered = error == QNetworkReply::NoError || error >= QNetworkReply::ContentAccessDenied;
        if (*tooLarge || !answered || !status.isValid()) {
            done(std::nullopt);
            return;
        }
        done(LogoResponse{status.toInt(), reply->readAll()});
    });
}

}  // namespace sentora
