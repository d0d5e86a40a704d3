#pragma once

// dnsmasq answering in the server namespace of a namespace pair (at 10.77.0.2), for the names the
// test gives it and nothing else; stopped with the object.

#include <memory>
#include <string>
#include <vector>

#include "Command.h"
#include "support/FilterTestSupport.h"
#include "support/NamespacePair.h"
#include "support/SpawnedProcess.h"

namespace tolva::testing {

class Dnsmasq {
public:
    // `records` are dnsmasq's own options (`--host-record=…`, `--cname=…`). Ready once it answers.
    Dnsmasq(NamespacePair& pair, const TemporaryFolder& folder, const std::vector<std::string>& records) {
        std::vector<std::string> arguments = {"/usr/bin/ip",
                                              "netns",
                                              "exec",
                                              pair.serverName(),
                                              "/usr/sbin/dnsmasq",
                                              "--keep-in-foreground",
                                              "--conf-file=/dev/null",
                                              "--no-resolv",
                                              "--no-hosts",
                                              "--bind-interfaces",
                                              std::string("--listen-address=") + NamespacePair::serverV4,
                                              "--user=root",
                                              "--pid-file=" + (folder / "dnsmasq.pid").string()};
        arguments.insert(arguments.end(), records.begin(), records.end());
        process_ = std::make_unique<SpawnedProcess>(std::move(arguments));
        answering_ = eventually([] {
            auto answer = platform::runCommand({"/usr/bin/dig", "+time=1", "+tries=1", "+short",
                                                std::string("@") + NamespacePair::serverV4, "ready.test"});
            return answer && answer->status == 0;
        });
    }

    bool answering() const { return answering_; }

private:
    std::unique_ptr<SpawnedProcess> process_;
    bool answering_ = false;
};

}  // namespace tolva::testing
