#pragma once

// DNS over TLS in the server namespace of a namespace pair: a relay on port 853 that takes TLS
// connections with a certificate made for the server's address and passes their bytes to the
// DNS server's TCP port (dnsmasq's), so on the wire the answers are only TLS.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "Command.h"
#include "kernel/KernelTestSupport.h"
#include "support/FilterTestSupport.h"
#include "support/NamespacePair.h"
#include "support/SpawnedProcess.h"

namespace tolva::testing {

class DNSOverTLSRelay {
public:
    DNSOverTLSRelay(NamespacePair& pair, const TemporaryFolder& folder)
        : certificate_(folder / "dot-certificate.pem"), key_(folder / "dot-key.pem") {
        const auto made = platform::runCommand({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                                "-days", "1", "-subj", "/CN=dot.test", "-addext",
                                                std::string("subjectAltName=IP:") + NamespacePair::serverV4, "-keyout",
                                                key_.string(), "-out", certificate_.string()});
        if (!made || made->status != 0) return;
        const auto script = R"(
import socket, ssl, sys, threading
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
listener = socket.create_server((sys.argv[3], 853))
def relay(source, target):
    try:
        while data := source.recv(65536):
            target.sendall(data)
    except OSError:
        pass
    for end in (source, target):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
def serve(raw):
    try:
        client = context.wrap_socket(raw, server_side=True)
    except OSError:
        raw.close()
        return
    upstream = socket.create_connection((sys.argv[3], 53))
    threading.Thread(target=relay, args=(upstream, client), daemon=True).start()
    relay(client, upstream)
while True:
    threading.Thread(target=serve, args=(listener.accept()[0],), daemon=True).start()
)";
        process_ = std::make_unique<SpawnedProcess>(
            std::vector<std::string>{"/usr/bin/ip", "netns", "exec", pair.serverName(), "/usr/bin/python3", "-c",
                                     script, certificate_.string(), key_.string(), NamespacePair::serverV4});
        listening_ =
            eventually([] { return connectWithin(NamespacePair::serverV4, 853, std::chrono::milliseconds(500)) == 0; });
    }

    // Listening (asked from the calling thread's namespace).
    bool listening() const { return listening_; }
    // The certificate a client must trust.
    const std::filesystem::path& certificate() const { return certificate_; }

private:
    std::filesystem::path certificate_, key_;
    std::unique_ptr<SpawnedProcess> process_;
    bool listening_ = false;
};

}  // namespace tolva::testing
