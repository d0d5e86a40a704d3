/*
 * Collects log lines in memory so that a test can check them. A sink registered for the capture's
 * lifetime turns each message it receives into one string and appends it to a list under a mutex.
 * Readers work on copies of that list, so logging may go on in other threads meanwhile.
 */
#pragma once

#include <spdlog/sinks/base_sink.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Log.h"

namespace tolva::testing {

// The lines every logger writes while it lives, as "<category> <level>: <text>".
class LogCapture {
public:
    LogCapture() : sink_(std::make_shared<Sink>(*this)) { platform::addLogSink(sink_); }
    ~LogCapture() { platform::removeLogSink(sink_); }
    // Not copyable, because the sink keeps a reference to this very object.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Lines that contain `text`.
    std::vector<std::string> matching(std::string_view text) const {
        std::vector<std::string> found;
        for (auto& line : lines())
            if (line.find(text) != std::string::npos) found.push_back(line);
        return found;
    }
    bool contains(std::string_view text) const { return !matching(text).empty(); }
    // Waits for a line that another thread writes; false when none came within `ceiling`.
    bool waitFor(std::string_view text, std::chrono::seconds ceiling = std::chrono::seconds(15)) const {
        // Polls by searching afresh every 2 ms. The search comes before the deadline check, so a
        // line already present counts even with a `ceiling` of zero.
        const auto deadline = std::chrono::steady_clock::now() + ceiling;
        while (!contains(text)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

private:
    class Sink final : public spdlog::sinks::base_sink<std::mutex> {
    public:
        explicit Sink(LogCapture& owner) : owner_(owner) {}

    protected:
        // The base class holds its own mutex here, but readers never take that one, hence the
        // second lock on the owner's. A warning "peer gone" from logger "link" becomes "link
        // warning: peer gone".
        void sink_it_(const spdlog::details::log_msg& message) override {
            std::string line(message.logger_name.data(), message.logger_name.size());
            line += " ";
            const auto level = spdlog::level::to_string_view(message.level);
            line.append(level.data(), level.size());
            line += ": ";
            line.append(message.payload.data(), message.payload.size());
            std::lock_guard lock(owner_.mutex_);
            owner_.lines_.push_back(std::move(line));
        }
        void flush_() override {}

    private:
        LogCapture& owner_;
    };

    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::shared_ptr<Sink> sink_;
};

}  // namespace tolva::testing
