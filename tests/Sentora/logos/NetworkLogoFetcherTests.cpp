/*
 * Runs the logo fetcher against a real TLS server on the loopback address and checks both the
 * answers it gives and the requests that reach the server. A test makes a certificate, fills the
 * server's table of replies by path, and asks through a helper that turns the asynchronous
 * completion into a returned value. Client and server share the test's thread, so nothing moves
 * until that helper or a signal spy runs the event loop. The last test puts the store on top and
 * steers its requests to the local port.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QSignalSpy>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <map>

#include "logos/LogoStore.h"
#include "logos/NetworkLogoFetcher.h"
#include "support/QmlScene.h"
#include "support/TestCertificate.h"
#include "system/AppIconSource.h"

namespace sentora {
namespace {

using testing::ceilingMs;
using testing::TestCertificate;

struct Reply {
    QByteArray status = "200 OK";
    // Extra header lines, written straight before the blank line that closes the headers, so a
    // line given here has to bring its own "\r\n".
    QByteArray headers;
    QByteArray body;
};

struct Request {
    QByteArray path;
    QByteArray userAgent;
    bool sentCookie = false;
};

// An HTTPS server on 127.0.0.1 answering each path as the test says, one request a connection.
class LocalHTTPSServer {
public:
    explicit LocalHTTPSServer(const TestCertificate& identity) {
        auto tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(identity.certificate);
        tls.setPrivateKey(identity.key);
        // The server asks the client for no certificate; what the tests exercise is the client's
        // check of the server.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(tls);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
            while (auto* socket = server_.nextPendingConnection()) serve(socket);
        });
        // No port is given, so the system picks a free one; port() and origin() mean something
        // only after this call.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    }

    quint16 port() const { return server_.serverPort(); }
    QByteArray origin() const { return "https://127.0.0.1:" + QByteArray::number(port()); }

    std::map<QByteArray, Reply> replies;
    // In order of arrival, with requests answered 404 included; a followed redirect adds a second
    // entry.
    std::vector<Request> requests;

private:
    void serve(QTcpSocket* socket) {
        // A request may arrive in several reads, so the bytes gather here until the blank line is
        // in. The lambda's copy keeps the buffer alive between reads.
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            const auto end = received->indexOf("\r\n\r\n");
            if (end < 0) return;
            // "GET /icon.png HTTP/1.1" split at spaces has the path at index 1. Splitting at '\n'
            // leaves a '\r' on the lines, which trimmed() takes off below.
            const auto lines = received->left(end).split('\n');
            Request request{.path = lines.front().split(' ').value(1)};
            for (const auto& line : lines) {
                const auto lower = line.trimmed().toLower();
                // Header names ignore case, so the lowered copy is matched, but the value is cut
                // from the original line to keep its case for the exact comparison.
                if (lower.startsWith("user-agent:")) request.userAgent = line.mid(line.indexOf(':') + 1).trimmed();
                if (lower.startsWith("cookie:")) request.sentCookie = true;
            }
            requests.push_back(request);
            const auto found = replies.find(request.path);
            const Reply reply = found != replies.end() ? found->second : Reply{.status = "404 Not Found"};
            // The cookie set on each reply gives the client something to send back; without it the
            // check on sentCookie would prove nothing.
            socket->write("HTTP/1.1 " + reply.status + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
                          "\r\nConnection: close\r\nSet-Cookie: visit=1; Path=/\r\n" + reply.headers + "\r\n" +
                          reply.body);
            // Closes after the written bytes have gone out, so the reply is not cut short.
            socket->disconnectFromHost();
        });
    }

    QSslServer server_;
};

// Sends the store's requests for any host to the local server, keeping the path.
class ToLocalServer final : public LogoFetcher {
public:
    // Keeps a reference, so the inner fetcher must outlive this one.
    ToLocalServer(LogoFetcher& inner, quint16 port) : inner_(inner), port_(port) {}
    void fetch(const QUrl& url, Completion done) override {
        QUrl local = url;
        local.setHost("127.0.0.1");
        local.setPort(port_);
        inner_.fetch(local, std::move(done));
    }

private:
    LogoFetcher& inner_;
    quint16 port_;
};

class NoIcons final : public AppIconSource {
public:
    QIcon icon(const std::string&) override { return {}; }
};

QByteArray png(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 40, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::optional<LogoResponse> fetched(LogoFetcher& fetcher, const QByteArray& url) {
    // The outer optional says whether the completion ran, the inner one what it delivered, so a
    // failed fetch is told apart from one still under way.
    std::optional<std::optional<LogoResponse>> result;
    fetcher.fetch(QUrl(QString::fromLatin1(url)), [&](std::optional<LogoResponse> response) { result = response; });
    EXPECT_FALSE(result) << "answers come after fetch returns";
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, ceilingMs)) << url.constData();
    return result.value_or(std::nullopt);
}

TEST(NetworkLogoFetcher, FetchesOverTrustedHTTPSAsTheProductWithoutCookies) {
    const auto identity = TestCertificate::make();
    LocalHTTPSServer server(identity);
    server.replies["/icon.png"] = {.body = png(20, 20)};
    // The expected result is no answer at all, not the 302 itself.
    server.replies["/to-plain"] = {.status = "302 Found", .headers = "Location: http://127.0.0.1:9/icon.png\r\n"};
    server.replies["/to-secure"] = {.status = "301 Moved", .headers = "Location: " + server.origin() + "/icon.png\r\n"};
    server.replies["/big"] = {.body = QByteArray(2'100'000, 'x')};
    NetworkLogoFetcher fetcher({identity.certificate});

    const auto answer = fetched(fetcher, server.origin() + "/icon.png");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, png(20, 20));
    // A 404 is still an answer with a status, unlike a failed fetch, which gives an empty
    // optional.
    const auto missing = fetched(fetcher, server.origin() + "/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // A redirect may only stay on HTTPS.
    EXPECT_FALSE(fetched(fetcher, server.origin() + "/to-plain"));
    const auto followed = fetched(fetcher, server.origin() + "/to-secure");
    ASSERT_TRUE(followed);
    EXPECT_EQ(followed->body, png(20, 20));
    // A body that reaches the limit is no answer.
    EXPECT_FALSE(fetched(fetcher, server.origin() + "/big"));
    // Plain HTTP is never asked.
    const auto before = server.requests.size();
    EXPECT_FALSE(fetched(fetcher, "http://127.0.0.1:" + QByteArray::number(server.port()) + "/icon.png"));
    EXPECT_EQ(server.requests.size(), before);

    // Covers both hops of the redirect too; by the second request the client had already been
    // handed a cookie.
    for (const auto& request : server.requests) {
        EXPECT_EQ(request.userAgent, "Sentora/1.0 (logo fetch)") << request.path.constData();
        EXPECT_FALSE(request.sentCookie) << request.path.constData();
    }
}

TEST(NetworkLogoFetcher, AServerWhoseCertificateIsNotTrustedGivesNoAnswer) {
    const auto identity = TestCertificate::make();
    LocalHTTPSServer server(identity);
    server.replies["/icon.png"] = {.body = png(20, 20)};
    // Built without the server's certificate, the one difference from the fetcher in the test
    // above.
    NetworkLogoFetcher fetcher;
    EXPECT_FALSE(fetched(fetcher, server.origin() + "/icon.png"));
}

TEST(NetworkLogoFetcher, TheStoreKeepsASixtyFourPixelLogoFetchedFromTheSite) {
    const auto identity = TestCertificate::make();
    LocalHTTPSServer server(identity);
    // The touch icons are pages; the favicon, tried third, is a picture.
    server.replies["/apple-touch-icon.png"] = {.body = "<html>home</html>"};
    // Larger than 64 pixels and not square, so the expected 64 by 64 needs both scaling and
    // fitting.
    server.replies["/favicon.ico"] = {.body = png(128, 96)};
    NetworkLogoFetcher network({identity.certificate});
    QTemporaryDir folder;
    LogoStore store(std::make_unique<ToLocalServer>(network, server.port()),
                    std::filesystem::path(folder.path().toStdString()), std::make_unique<NoIcons>());
    store.setEnabled(true);
    // Set up before the first logo() call, which returns a null picture and starts the fetch.
    QSignalSpy arrived(&store, &LogoStore::logosChanged);
    EXPECT_TRUE(store.logo("example.com").isNull());
    ASSERT_TRUE(arrived.wait(ceilingMs));
    EXPECT_EQ(store.logo("example.com").size(), QSize(64, 64));
    QImage onDisk(folder.filePath("example.com.png"));
    EXPECT_EQ(onDisk.size(), QSize(64, 64));
    // The centre lies inside the picture whether 128 by 96 was shrunk to 64 by 48 with bands or
    // cropped to fill.
    EXPECT_EQ(onDisk.pixelColor(32, 32), QColor(200, 40, 90));
    // Two touch icons and the favicon; the second logo() call was answered without a new request.
    EXPECT_EQ(server.requests.size(), 3u);
}

}  // namespace
}  // namespace sentora
