#pragma once

// The filter (provider and kernel source, with the real identity resolver) in the client
// namespace of a namespace pair, and every event it sends: the fixture of tests that look at what
// the filter does with real flows, in-process.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include "ExecutedPrograms.h"
#include "attribution/IdentityResolver.h"
#include "foundation/ThreadSerialQueue.h"
#include "kernel/KernelFlowSource.h"
#include "kernel/SocketOwners.h"
#include "provider/ProviderTestSupport.h"
#include "support/ClientNamespaceTest.h"

namespace tolva::testing {

class FilterOnKernelTest : public ClientNamespaceTest {
protected:
    void TearDown() override {
        stopFilter();
        pair_.reset();
    }

    void startFilter(ResolverServices systemResolvers, KernelFlowSource::Configuration configuration = {},
                     std::filesystem::path resolverMonitor = {},
                     std::shared_ptr<const platform::ExecutedPrograms> executed = nullptr) {
        if (!configuration.owners) configuration.owners = std::make_shared<SocketOwners>();
        source_ = std::make_unique<KernelFlowSource>(std::move(configuration));
        auto environment = environmentIn(folder_, clock_, work_, listener_, batcher_, *source_);
        auto platform = IdentityResolver::Platform::system();
        platform.executed = std::move(executed);
        environment.identities = std::make_shared<IdentityResolver>(std::move(platform));
        environment.systemResolvers = std::move(systemResolvers);
        environment.systemResolverMonitor = std::move(resolverMonitor);
        environment.eventTap = [this](std::span<const FlowEvent> events) {
            std::lock_guard lock(mutex_);
            events_.insert(events_.end(), events.begin(), events.end());
        };
        provider_ = FilterDataProvider::make(std::move(environment));
        source_->setDelegate(provider_);
        std::promise<std::optional<FlowSourceError>> started;
        provider_->startFilter([&](std::optional<FlowSourceError> error) { started.set_value(std::move(error)); });
        const auto error = started.get_future().get();
        ASSERT_FALSE(error) << error->message;
    }

    void stopFilter() {
        if (provider_) provider_->stopFilter(0, [] {});
        if (source_) source_->stop();
        provider_.reset();
        source_.reset();
        std::lock_guard lock(mutex_);
        events_.clear();
    }

    // The events of flows to `port` so far, after waiting (bounded) until `enough` holds for them.
    std::vector<FlowEvent> eventsTo(std::uint16_t port,
                                    const std::function<bool(const std::vector<FlowEvent>&)>& enough) {
        std::vector<FlowEvent> found;
        eventually([&] {
            std::lock_guard lock(mutex_);
            found.clear();
            for (const auto& event : events_) {
                if (event.remotePort == port) found.push_back(event);
            }
            return enough(found);
        });
        return found;
    }

    // The opened events of flows to `port`, once there are `count` (or the wait ran out).
    std::vector<FlowEvent> openedTo(std::uint16_t port, std::size_t count) {
        auto events = eventsTo(port, [count](const auto& found) {
            return static_cast<std::size_t>(std::ranges::count(found, FlowEvent::Kind::opened, &FlowEvent::kind)) >=
                   count;
        });
        std::erase_if(events, [](const auto& event) { return event.kind != FlowEvent::Kind::opened; });
        return events;
    }

    TemporaryFolder folder_;
    SystemClock clock_;
    ThreadSerialQueue work_, listener_, batcher_;
    std::unique_ptr<KernelFlowSource> source_;
    std::shared_ptr<FilterDataProvider> provider_;
    std::mutex mutex_;
    std::vector<FlowEvent> events_;
};

}  // namespace tolva::testing
