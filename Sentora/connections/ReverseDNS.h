#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sentora {

class GuiQueue;
class Scheduler;

// Names of addresses from the system's reverse look-up, asked on the GUI thread and answered
// there later. At most `maxInFlight` look-ups run at once; a look-up asked beyond that gets no
// name. Every finished answer is kept, a missing name too, so an address costs one system call.
class ReverseDNS {
public:
    static constexpr int maxInFlight = 4;
    using Answer = std::function<void(std::optional<std::string>)>;

    // Runs the blocking look-up away from the GUI thread and calls the answer on the GUI thread.
    class Resolver {
    public:
        virtual ~Resolver() = default;
        virtual void resolve(std::string address, Answer answer) = 0;
    };

    // `scheduler` delivers the answers that need no look-up, after the caller has returned.
    ReverseDNS(std::unique_ptr<Resolver> resolver, Scheduler& scheduler);
    ~ReverseDNS();

    // `answer` runs on the GUI thread, never before this call returns.
    void lookup(const std::string& address, Answer answer);
    int inFlight() const;

    // The system's name for an address text, or none: no name on record, or no address.
    static std::optional<std::string> resolve(std::string_view address);

private:
    struct State;
    std::unique_ptr<Resolver> resolver_;
    Scheduler& scheduler_;
    std::shared_ptr<State> state_;
};

// Look-ups on the application's worker threads, answered through `gui`.
class ThreadedReverseResolver final : public ReverseDNS::Resolver {
public:
    explicit ThreadedReverseResolver(std::shared_ptr<GuiQueue> gui) : gui_(std::move(gui)) {}

    void resolve(std::string address, ReverseDNS::Answer answer) override;

private:
    std::shared_ptr<GuiQueue> gui_;
};

}  // namespace sentora
