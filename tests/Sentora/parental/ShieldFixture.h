#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "http/CurlHTTPClient.h"
#include "parental/ShieldListService.h"
#include "rules/RuleStoreFixture.h"
#include "scheduling/BackgroundWork.h"
#include "support/LoopbackHTTPServer.h"
#include "support/TemporaryFolder.h"

namespace sentora {

// Work that waits until the test runs it, in the order the test chooses.
struct HeldWork final : BackgroundWork {
    void run(Job job) override { held.push_back(std::move(job)); }
    using BackgroundWork::run;
    // Runs the job at `index` (from the oldest), and what it hands back.
    void runAt(std::size_t index) {
        auto job = std::move(held.at(index));
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
        job()();
    }
    void runAll() {
        while (!held.empty()) runAt(0);
    }
    std::deque<Job> held;
};

// The list service over a real rule store on a manual clock and a cache folder of its own,
// downloading from a server on loopback that answers each list as the test says.
struct ShieldFixture {
    struct Answer {
        int status = 200;
        std::string body;
    };

    RuleStoreFixture rules;
    tolva::testing::TemporaryFolder cache;
    tolva::testing::LoopbackHTTPServer server;
    std::mutex mutex;  // guards what the server thread reads and writes
    std::map<std::string, Answer> answers;
    std::vector<std::string> requested;
    ImmediateWork immediate;
    BackgroundWork* background = &immediate;
    std::unique_ptr<ShieldListService> service;

    ShieldFixture() {
        rules.make();
        server.server().Get(R"(/shields/(.+)\.txt)", [this](const httplib::Request& request, httplib::Response& reply) {
            std::lock_guard lock(mutex);
            const std::string id = request.matches[1];
            requested.push_back(id);
            const auto found = answers.find(id);
            const auto answer = found == answers.end() ? Answer{404, ""} : found->second;
            reply.status = answer.status;
            reply.set_content(answer.body, "text/plain");
        });
        server.start();
    }
    ShieldListService& make() {
        service = std::make_unique<ShieldListService>(
            rules.store.get(), rules.clock,
            ShieldListService::Setup{.cacheFolder = cache.path(),
                                     .http = std::make_shared<tolva::CurlHTTPClient>(),
                                     .addressOf = ShieldListService::under(server.baseURL()),
                                     .background = background,
                                     .curatedNames = [](tolva::Shield) { return std::vector<std::string>{}; }});
        return *service;
    }
    void answer(const std::string& id, Answer given) {
        std::lock_guard lock(mutex);
        answers[id] = std::move(given);
    }
    std::size_t requests() {
        std::lock_guard lock(mutex);
        return requested.size();
    }
    // A cached list written `age` seconds before the clock's now.
    void cached(const std::string& id, const std::string& text, double age = 0) {
        const auto file = cache / (id + ".txt");
        std::ofstream(file, std::ios::binary) << text;
        setAge(id, age);
    }
    void setAge(const std::string& id, double age) {
        const auto when = rules.clock.now().addingSeconds(-age);
        const std::chrono::system_clock::time_point system{
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::duration<double>(when.secondsSince1970))};
        std::filesystem::last_write_time(cache / (id + ".txt"), std::chrono::file_clock::from_sys(system));
    }
    std::string cachedText(const std::string& id) {
        return DownloadFolder::readText(cache / (id + ".txt")).value_or("<none>");
    }
    std::size_t count(const std::string& entry) const {
        return static_cast<std::size_t>(std::ranges::count(rules.journal, entry));
    }
};

}  // namespace sentora
