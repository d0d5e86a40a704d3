#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace sentora {

class GuiQueue;

// Runs blocking work (a kernel table read, a name look-up) away from the GUI thread and brings
// its result back there, so the view never waits on the system.
class BackgroundWork {
public:
    // Runs away from the GUI thread; what it returns runs on the GUI thread.
    using Job = std::function<std::function<void()>()>;

    virtual ~BackgroundWork() = default;
    virtual void run(Job job) = 0;

    // `work` runs away from the GUI thread; `done` is handed its result on the GUI thread.
    template <class Work, class Done>
    void run(Work work, Done done) {
        run(Job([work = std::move(work), done = std::move(done)]() -> std::function<void()> {
            return [result = work(), done] { done(result); };
        }));
    }
};

// Runs the work, then its answer, at once on the calling thread: for stand-ins whose work never
// blocks.
class ImmediateWork final : public BackgroundWork {
public:
    // BackgroundWork
    void run(Job job) override { job()(); }
    using BackgroundWork::run;
};

// On the application's thread pool, answered through `gui`.
class PooledWork final : public BackgroundWork {
public:
    explicit PooledWork(std::shared_ptr<GuiQueue> gui) : gui_(std::move(gui)) {}

    // BackgroundWork
    void run(Job job) override;
    using BackgroundWork::run;

private:
    std::shared_ptr<GuiQueue> gui_;
};

}  // namespace sentora
