// The monitor against the real systemd-resolved: the resolver in the client namespace asks
// dnsmasq in the server namespace, programs ask the resolver's stub listener, and the monitor
// reads what the resolver reports on its monitor socket.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "names/ResolverMonitor.h"
#include "support/Dnsmasq.h"
#include "support/SystemResolver.h"

namespace tolva {
namespace {

using Mapping = DNSParser::Mapping;
using testing::NamespacePair;

// www → edge → origin comes in one answer; far.shop.test's answer holds only its CNAME, so the
// resolver asks again for far.cdn.test itself.
const std::vector<std::string> records = {
    "--local-ttl=600",
    "--cname=www.shop.test,edge.shop.test",
    "--cname=edge.shop.test,origin.shop.test",
    "--host-record=origin.shop.test,10.77.0.2,fd77::2",
    "--cname=far.shop.test,far.cdn.test",
    "--address=/far.cdn.test/10.77.0.3",
};

class ResolverMonitorSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto resolver = testing::SystemResolver::make(folder_, NamespacePair::serverV4);
        if (!resolver) GTEST_SKIP() << resolver.error();
        resolver_ = std::move(*resolver);
        auto made = NamespacePair::make();
        if (!made) GTEST_SKIP() << "cannot make network namespaces: " << made.error();
        pair_ = std::move(*made);
        ASSERT_TRUE(pair_->enterClient());
        dnsmasq_ = std::make_unique<testing::Dnsmasq>(*pair_, folder_, records);
        ASSERT_TRUE(dnsmasq_->answering()) << "dnsmasq did not answer";
        ASSERT_TRUE(resolver_->start()) << resolver_->log();
        auto monitor = ResolverMonitor::start(
            resolver_->monitorSocket(),
            [this](const std::vector<Mapping>& mappings) {
                std::lock_guard lock(mutex_);
                names_.insert(names_.end(), mappings.begin(), mappings.end());
            },
            0.1);
        ASSERT_TRUE(monitor) << monitor.error();
        monitor_ = std::move(*monitor);
    }

    void TearDown() override {
        monitor_.reset();
        if (resolver_) resolver_->stop();
    }

    // What the monitor named `address` after asking the resolver's stub listener for `name`, as
    // programs do through /etc/resolv.conf.
    std::optional<Mapping> askAndWait(const std::string& name, const std::string& type, const std::string& address) {
        if (!resolver_->subscribed()) return std::nullopt;
        const auto answer = platform::runCommand({"/usr/bin/dig", "+short", "@127.0.0.53", name, type});
        if (!answer || answer->output.find(address) == std::string::npos) return std::nullopt;
        testing::eventually([&] { return named(address).has_value(); });
        return named(address);
    }

    std::optional<Mapping> named(const std::string& address) {
        std::lock_guard lock(mutex_);
        const auto found = std::ranges::find(names_, address, &Mapping::ip);
        return found == names_.end() ? std::nullopt : std::optional(*found);
    }

    std::vector<Mapping> names() {
        std::lock_guard lock(mutex_);
        return names_;
    }

    testing::TemporaryFolder folder_;
    std::unique_ptr<testing::SystemResolver> resolver_;
    std::unique_ptr<NamespacePair> pair_;
    std::unique_ptr<testing::Dnsmasq> dnsmasq_;
    std::unique_ptr<ResolverMonitor> monitor_;
    std::mutex mutex_;
    std::vector<Mapping> names_;
};

TEST_F(ResolverMonitorSystemTest, NamesItResolvesArriveUnderTheNameAskedWithTheFinalAddresses) {
    struct Case {
        std::string name, type, address;
    };
    const std::vector<Case> cases = {
        {"www.shop.test", "A", "10.77.0.2"},
        {"www.shop.test", "AAAA", "fd77::2"},
        {"far.shop.test", "A", "10.77.0.3"},  // the resolver followed this CNAME itself
    };
    for (const auto& [name, type, address] : cases) {
        SCOPED_TRACE(name + " " + type);
        const auto reported = askAndWait(name, type, address);
        ASSERT_TRUE(reported) << resolver_->log();
        EXPECT_EQ(reported->name, name);
        // The upstream's TTL, less the seconds a cached answer has aged.
        EXPECT_GT(reported->ttl, 590u);
        EXPECT_LE(reported->ttl, 600u);
    }
    // No address is ever named after a CNAME's target.
    for (const auto& mapping : names()) {
        EXPECT_TRUE(mapping.name == "www.shop.test" || mapping.name == "far.shop.test") << mapping.name;
    }
}

TEST_F(ResolverMonitorSystemTest, SubscribesAgainWhenTheResolverRestarts) {
    ASSERT_TRUE(askAndWait("www.shop.test", "A", "10.77.0.2"));
    resolver_->stop();
    ASSERT_TRUE(resolver_->start()) << resolver_->log();
    ASSERT_TRUE(askAndWait("far.shop.test", "A", "10.77.0.3")) << resolver_->log();
}

}  // namespace
}  // namespace tolva
