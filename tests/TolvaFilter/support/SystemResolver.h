#pragma once

// The real systemd-resolved, unpacked by scripts/setup but never installed, run in the calling
// thread's network namespace and in a private mount namespace of its own. There it sees copies of
// /etc/passwd and /etc/group that add its user, and a folder of the test's in place of /run, so
// its sockets (the monitor's among them) are reachable from outside under `runFolder()`, and its
// configuration is a drop-in that names the test's DNS server. Without a system bus it logs that
// and carries on. Killing it ends the mount namespace and every mount in it.

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "support/FilterTestSupport.h"
#include "support/SpawnedProcess.h"
#include "support/TestPaths.h"

namespace tolva::testing {

class SystemResolver {
public:
    // Where scripts/setup unpacks the package.
    static std::filesystem::path program() {
        return std::filesystem::path(TOLVA_SYSTEMD_RESOLVED) / "lib/systemd/systemd-resolved";
    }

    // Prepares `folder` for a resolver that asks `dnsServer`, over TLS trusting `tlsCertificate`
    // when one is given; nothing but the reason when it cannot run here (not root, package not
    // unpacked).
    static std::expected<std::unique_ptr<SystemResolver>, std::string> make(
        const TemporaryFolder& folder, const std::string& dnsServer, const std::filesystem::path& tlsCertificate = {}) {
        if (::geteuid() != 0) return std::unexpected("needs root for its namespaces");
        if (!std::filesystem::exists(program()))
            return std::unexpected("systemd-resolved is not unpacked at " + program().string() + " (scripts/setup)");
        std::unique_ptr<SystemResolver> resolver(new SystemResolver(folder.path(), tlsCertificate));
        if (auto prepared = resolver->prepare(dnsServer); !prepared) return std::unexpected(prepared.error());
        return resolver;
    }

    ~SystemResolver() { stop(); }

    // The folder the resolver sees as /run.
    std::filesystem::path runFolder() const { return folder_ / "run"; }
    std::filesystem::path monitorSocket() const { return runFolder() / "systemd/resolve/io.systemd.Resolve.Monitor"; }

    // Starts it; true once its monitor socket is there (the log says why when not).
    bool start() {
        stop();
        std::filesystem::remove_all(runFolder() / "systemd/resolve");
        const auto script = R"(set -e
mount --bind "$1/passwd" /etc/passwd
mount --bind "$1/group" /etc/group
if [ -f /etc/resolv.conf ] && [ ! -L /etc/resolv.conf ]; then mount --bind "$1/resolv.conf" /etc/resolv.conf; fi
mount --bind "$1/run" /run
if [ -n "$3" ]; then export SSL_CERT_FILE="$3"; fi
export SYSTEMD_LOG_LEVEL=debug SYSTEMD_LOG_TARGET=console
exec "$2" >"$1/resolved.log" 2>&1
)";
        process_ = std::make_unique<SpawnedProcess>(std::vector<std::string>{
            "/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", script, "sh", folder_.string(),
            program().string(), tlsCertificate_.empty() ? "" : "/run/trusted.pem"});
        return eventually([&] { return std::filesystem::exists(monitorSocket()); });
    }

    void stop() {
        if (process_) process_->stop();
        process_.reset();
    }

    // Waits until a monitor has subscribed: from then on it reports every query it answers.
    bool subscribed() const {
        return eventually([&] { return log().contains("clients now attached for varlink notifications"); });
    }

    // What it logged (debug level), for a failure's message.
    std::string log() const { return readText(folder_ / "resolved.log"); }

private:
    SystemResolver(std::filesystem::path folder, std::filesystem::path tlsCertificate)
        : folder_(std::move(folder)), tlsCertificate_(std::move(tlsCertificate)) {}

    std::expected<void, std::string> prepare(const std::string& dnsServer) {
        std::error_code error;
        std::filesystem::create_directories(runFolder() / "systemd/resolved.conf.d", error);
        if (error) return std::unexpected("cannot make its /run: " + error.message());
        // It drops to its own user, which must still reach its folder under /run.
        for (const auto& folder : {runFolder(), runFolder() / "systemd", runFolder() / "systemd/resolved.conf.d"}) {
            ::chmod(folder.c_str(), 0755);
        }
        // Queried over the veth pair only: no link-local protocols, no fallback servers, no
        // servers of the machine's own /etc/resolv.conf.
        writeText(runFolder() / "systemd/resolved.conf.d/test.conf",
                  "[Resolve]\nDNS=" + dnsServer +
                      "\nDNSStubListener=yes\nLLMNR=no\nMulticastDNS=no\nDNSSEC=no\nDNSOverTLS=" +
                      (tlsCertificate_.empty() ? "no" : "yes") + "\nFallbackDNS=\n");
        // Where its own user, which cannot enter the test's folder, reads it: /run/trusted.pem.
        if (!tlsCertificate_.empty()) {
            std::filesystem::copy_file(tlsCertificate_, runFolder() / "trusted.pem", error);
            if (error) return std::unexpected("cannot copy the certificate: " + error.message());
            ::chmod((runFolder() / "trusted.pem").c_str(), 0644);
        }
        writeText(folder_ / "resolv.conf", "# the test's resolver takes its servers from its drop-in\n");
        // A user and group of its own, with ids the machine does not use.
        auto users = fileLines("/etc/passwd");
        auto groups = fileLines("/etc/group");
        if (!users.contains("\nsystemd-resolve:") && !users.starts_with("systemd-resolve:")) {
            const auto id = unusedID();
            if (!id) return std::unexpected("no free user and group id for systemd-resolve");
            const auto number = std::to_string(*id);
            users += "systemd-resolve:x:" + number + ":" + number + ":systemd Resolver:/:/usr/sbin/nologin\n";
            groups += "systemd-resolve:x:" + number + ":\n";
        }
        writeText(folder_ / "passwd", users);
        writeText(folder_ / "group", groups);
        return {};
    }

    // The file's lines, the last one ended too.
    static std::string fileLines(const std::filesystem::path& file) {
        auto content = readText(file);
        if (!content.empty() && content.back() != '\n') content.push_back('\n');
        return content;
    }

    static std::optional<unsigned> unusedID() {
        for (unsigned id = 60500; id < 61000; ++id) {
            if (!::getpwuid(id) && !::getgrgid(id)) return id;
        }
        return std::nullopt;
    }

    std::filesystem::path folder_;
    std::filesystem::path tlsCertificate_;
    std::unique_ptr<SpawnedProcess> process_;
};

}  // namespace tolva::testing
