// A small program that plays the other end of the application–filter link for the tests, from
// a separate process and a separate executable:
//
//   link-peer filter <socket> <client program> [--die-on-snapshot]
//     Serves the filter's protocol to clients running <client program>. It records every
//     one-way message (and saved filter configuration) as "<method> <payload in hex>" and answers
//     snapshotWithReply with that record (or dies at once, with --die-on-snapshot);
//     filterConfigurationWithReply gets "configuration". On registration it replies true, sends
//     flowEvents "events-1" and asks "question"; the answer comes back as flowEvents
//     "answer:<answer>".
//   link-peer app <socket> <server program> [--root-server]
//     Connects as the application to a server running <server program> (as this user, or as
//     root with --root-server), registers, then calls snapshotWithReply and waits.
//   link-peer idle
//     Says "ready" and waits: the genuine program in a process that connected before it ran.
//
// It writes one line per event on standard output and exits when its standard input closes.

#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "LinkConnection.h"
#include "LinkListener.h"
#include "link/FilterClientProtocol.h"
#include "link/FilterServiceProtocol.h"

namespace {

using tolva::FilterClientProtocol;
using tolva::FilterServiceProtocol;
using tolva::platform::LinkConnection;
using tolva::platform::LinkError;
using Bytes = std::vector<std::uint8_t>;

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// Returns once the test closes this program's standard input.
void awaitEndOfInput() {
    char ignored[64];
    while (read(STDIN_FILENO, ignored, sizeof ignored) > 0) {
    }
}

Bytes bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string hex(const Bytes& payload) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(payload.size() * 2);
    for (auto byte : payload) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

tolva::platform::PeerRequirement requirementFor(const char* program, bool asRoot = false) {
    return tolva::platform::PeerRequirement(program, asRoot ? 0 : getuid());
}

class EchoFilter final : public FilterServiceProtocol {
public:
    EchoFilter(std::weak_ptr<LinkConnection> connection, bool dieOnSnapshot)
        : connection_(std::move(connection)), dieOnSnapshot_(dieOnSnapshot) {}

    void registerWithReply(Reply<bool> reply) override {
        reply(true);
        say("registered");
        auto connection = connection_.lock();
        if (!connection) return;
        FilterClientProtocol::Proxy client(connection,
                                           [](const LinkError& error) { say("client-error " + error.message); });
        client.flowEvents(bytes("events-1"));
        client.ask(bytes("question"), [connection](Bytes answer) {
            auto reported = bytes("answer:");
            reported.insert(reported.end(), answer.begin(), answer.end());
            FilterClientProtocol::Proxy(connection, {}).flowEvents(std::move(reported));
        });
    }
    void rulesDidChange(Bytes rules) override { record(rulesDidChangeMethod, rules); }
    void settingsDidChange(Bytes settings) override { record(settingsDidChangeMethod, settings); }
    void setDefaultAction(bool allow) override { record(setDefaultActionMethod, {allow}); }
    void snapshotWithReply(Reply<Bytes> reply) override {
        if (dieOnSnapshot_) _exit(3);
        reply(bytes(record_));
    }
    void shieldsDidChange(Bytes shieldFile) override { record(shieldsDidChangeMethod, shieldFile); }
    void filterConfigurationWithReply(Reply<Bytes> reply) override { reply(bytes("configuration")); }
    void saveFilterConfiguration(Bytes configuration, Reply<Bytes> reply) override {
        record(saveFilterConfigurationMethod, configuration);
        reply({});
    }
    void statusWithReply(Reply<Bytes> reply) override { reply(bytes("status")); }

private:
    void record(std::string_view method, const Bytes& payload) {
        record_ += std::string(method) + " " + hex(payload) + "\n";
    }

    std::weak_ptr<LinkConnection> connection_;
    bool dieOnSnapshot_;
    std::string record_;
};

class QuietApp final : public FilterClientProtocol {
public:
    void flowEvents(Bytes) override {}
    void ask(Bytes, Reply<Bytes> reply) override { reply(bytes("allow")); }
};

int serveAsFilter(const char* socket, const char* clientProgram, bool dieOnSnapshot) {
    auto listener = std::make_unique<tolva::platform::LinkListener>(socket);
    listener->setAcceptHandler([clientProgram, dieOnSnapshot](const std::shared_ptr<LinkConnection>& connection) {
        connection->setPeerRequirement(requirementFor(clientProgram));
        FilterServiceProtocol::exportObject(*connection, std::make_shared<EchoFilter>(connection, dieOnSnapshot));
        connection->setInvalidationHandler([] { say("client-gone"); });
        return true;
    });
    if (auto listening = listener->resume(); !listening) {
        say("listen-failed " + listening.error().message);
        return 1;
    }
    say("listening");
    awaitEndOfInput();
    _exit(0);
}

int connectAsApp(const char* socket, const char* serverProgram, bool rootServer) {
    auto connection = LinkConnection::toSocket(socket);
    connection->setPeerRequirement(requirementFor(serverProgram, rootServer));
    FilterClientProtocol::exportObject(*connection, std::make_shared<QuietApp>());
    connection->setInvalidationHandler([] { say("invalidated"); });
    auto onError = [](const LinkError& error) { say("error " + std::to_string(static_cast<int>(error.code))); };
    connection->resume();
    FilterServiceProtocol::Proxy filter(connection, onError);
    filter.registerWithReply([connection, onError](bool healthy) {
        say(std::string("registered ") + (healthy ? "1" : "0"));
        FilterServiceProtocol::Proxy(connection, onError).snapshotWithReply([](Bytes snapshot) {
            say("snapshot " + hex(snapshot));
        });
    });
    awaitEndOfInput();
    _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "filter" && argc >= 4) {
        return serveAsFilter(argv[2], argv[3], argc > 4 && std::string_view(argv[4]) == "--die-on-snapshot");
    }
    if (mode == "app" && argc >= 4) {
        return connectAsApp(argv[2], argv[3], argc > 4 && std::string_view(argv[4]) == "--root-server");
    }
    if (mode == "idle") {
        say("ready");
        awaitEndOfInput();
        return 0;
    }
    std::fputs(
        "usage: link-peer filter <socket> <client program> [--die-on-snapshot]\n"
        "       link-peer app <socket> <server program> [--root-server]\n"
        "       link-peer idle\n",
        stderr);
    return 2;
}
