/*
 * Sets up the threat intelligence service so that tests can run it without outside services.
 * IntelFixture builds a model of fakes, starts IntelServer on loopback and, in make(), points the
 * service's endpoints and cache folder at its own. Downloads pass through the real curl client,
 * and their results come back through a queue that the test's thread drains in until(). A test
 * therefore scripts the answers first, calls make(), starts some work and waits with until(),
 * refresh() or load(). The server's handler runs on other threads, so its state is kept under a
 * mutex.
 */
#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "connections/StoreFixture.h"
#include "http/CurlHTTPClient.h"
#include "intel/IntelCache.h"
#include "intel/ThreatIntelService.h"
#include "rules/RuleStore.h"
#include "scheduling/ManualGuiQueue.h"
#include "support/FakeSecrets.h"
#include "support/LoopbackHTTPServer.h"
#include "support/ModelFixture.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

namespace sentora::testing {

inline void writeFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the text is written
    // out before the function returns. An existing file is replaced, and binary mode keeps line
    // ends as given.
    std::ofstream(file, std::ios::binary) << text;
}

// Makes the file's last change `hours` before `now`.
inline void setAge(const std::filesystem::path& file, tolva::Date now, double hours) {
    // Counted in double so that part-hours work: 1.5 hours is 5'400 s. A negative value gives a
    // time after `now`. The file must already exist, or setting its time throws.
    const auto when =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(now.secondsSince1970 - hours * 3'600)));
    // The file clock may count from another epoch than the system clock, so the time has to be
    // converted.
    std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(when));
}

// The feeds, the catalogue, the CVE API and Safe Browsing on one loopback server: each path
// answers as the test scripts it (404 until then), and every request is kept.
class IntelServer {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };
    struct Request {
        std::string path;
        std::string query;
        std::string body;
        std::string userAgent;
    };

    IntelServer() {
        const auto handle = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            std::string query;
            // Parameters are joined in one comparable form, each closed by a semicolon: "?a=1" is
            // kept as "a=1;".
            for (const auto& [name, value] : request.params) query += name + "=" + value + ";";
            // Recorded before the answer is looked up, so requests that end in a 404 are counted
            // too.
            requests_.push_back({request.path, query, request.body, request.get_header_value("User-Agent")});
            const auto found = answers_.find(request.path);
            const Answer answer = found == answers_.end() ? Answer{404, "not here"} : found->second;
            response.status = answer.status;
            response.set_content(answer.body, "text/plain");
        };
        // Both handlers are in place before start(), so no request can arrive ahead of them. They
        // capture `this`; the mutex member keeps the object from being copied or moved away under
        // them.
        server_.server().Get(".*", handle);
        server_.server().Post(".*", handle);
        server_.start();
    }

    // May be called while the server runs: it replaces the earlier answer for that path, and later
    // requests get the new one.
    void answer(const std::string& path, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }
    // Every feed answers with a list of one entry of its own kind.
    void serveFeeds() {
        // The ids come from the endpoints themselves, so a feed added there is served here as
        // well. feedPath() must give the path that the service's endpoints use, or the feed gets a
        // 404.
        for (const auto& feed : IntelEndpoints::under("").feeds) answer(feedPath(feed.id), {200, feedBody(feed.id)});
        answer("/kev.json", {200, R"({"vulnerabilities": [{"cveID": "CVE-2024-0001"}]})"});
    }
    static std::string feedPath(const std::string& id) { return "/feeds/" + id + ".txt"; }
    // Each body has a shape that its parser must cope with: hosts-file lines, bare addresses, a
    // range with a trailing remark, bare domains or a full URL. An id not named here gets a plain
    // range.
    static std::string feedBody(const std::string& id) {
        if (id == "urlhaus") return "# URLhaus\n127.0.0.1 malware.example\n";
        if (id == "threatfox") return "0.0.0.0 ioc.example\n";
        if (id == "feodo") return "198.51.100.7\n";
        if (id == "spamhaus-drop") return "203.0.113.0/24 ; SBL1\n";
        if (id == "phishing-army") return "phish.example\n";
        if (id == "openphish") return "https://login.phish.example/x\n";
        if (id == "tor-exits") return "185.220.101.1\n";
        return "1.2.3.0/24\n";
    }

    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<Request> requestsTo(const std::string& path) const {
        // Filters the copy that requests() makes under the lock. Taking the mutex here as well
        // would lock it twice on one thread, which std::mutex does not allow.
        auto all = requests();
        std::erase_if(all, [&](const Request& request) { return request.path != path; });
        return all;
    }
    std::size_t hits(const std::string& path) const { return requestsTo(path).size(); }
    std::string base() const { return server_.baseURL(); }

private:
    tolva::testing::LoopbackHTTPServer server_;
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<Request> requests_;
};

// What installed each app, as the test says; none for the rest.
struct FakeInstalledApps final : InstalledApps {
    std::vector<std::optional<InstalledApp>> find(std::span<const tolva::AppIdentity> apps) override {
        std::lock_guard lock(mutex);
        std::vector<std::optional<InstalledApp>> found;
        // The result has one entry per app asked about, in the same order, with nullopt for an
        // unknown path. The signing identity plays no part in the match.
        for (const auto& app : apps) {
            const auto known = byPath.find(app.path);
            found.push_back(known == byPath.end() ? std::nullopt : std::optional(known->second));
        }
        return found;
    }
    void set(const std::string& path, InstalledApp app) {
        std::lock_guard lock(mutex);
        byPath[path] = std::move(app);
    }
    std::mutex mutex;
    std::map<std::string, InstalledApp> byPath;
};

// The real service over a model of fakes, the loopback server and a cache folder of its own, on
// the manual clock; the test's thread stands for the GUI thread.
struct IntelFixture {
    IntelFixture() {
        // The database has to be in the services before make() builds the model from them.
        model.services.database = tolva::testing::inMemoryDatabase();
        model.make();
    }

    ThreatIntelService& make(std::unique_ptr<SecretBackend> secrets = std::make_unique<FakeSecrets>()) {
        // The new service is built before the old one is destroyed. A second call keeps the cache
        // folder and defaults.ini, so it can stand for a restart, but it gets new empty fake
        // secrets unless the test passes its own.
        intel = std::make_unique<ThreatIntelService>(
            ThreatIntelService::Peers{rules(), model.model->connections(), model.model->clipboard(), model.scheduler},
            ThreatIntelService::Setup{
                .cacheFolder = cacheFolder(),
                .http = std::make_shared<tolva::CurlHTTPClient>(),
                .endpoints = IntelEndpoints::under(server.base()),
                .installedApps = installed,
                .secrets = std::move(secrets),
                .defaults = std::make_unique<QSettings>(QString::fromStdString((folder / "defaults.ini").string()),
                                                        QSettings::IniFormat),
                .gui = gui,
                .calendar = *tolva::Calendar::inTimeZone("UTC")});
        return *intel;
    }

    RuleStore& rules() { return model.model->rules(); }
    std::filesystem::path cacheFolder() const { return folder / "intel"; }
    // A separate cache object over the same folder, for looking at what is on disk apart from the
    // service.
    IntelCache cache() const { return IntelCache(cacheFolder()); }
    // The switches as stored settings, without what turning them on starts.
    void setSwitches(bool threatData, bool autoBlock = true) {
        // Starts from the current settings so that the others keep their values.
        auto settings = rules().appSettings();
        settings.threatIntelEnabled = threatData;
        settings.autoBlockThreats = autoBlock;
        rules().applyAppSettings(settings);
    }
    // Runs what the worker sends back, and what falls due now on the clock, until `done` holds.
    bool until(const std::function<bool()>& done) {
        return gui->runUntil([&] {
            // Run at each check, because work that comes back may schedule more work for the same
            // moment. The clock itself is not moved here; the test has to do that.
            model.scheduler.runDue();
            return done();
        });
    }
    void refresh() {
        bool done = false;
        // make() must have been called, as `intel` is null until then. A failed ASSERT leaves just
        // this helper, and the test goes on.
        intel->refresh([&] { done = true; });
        ASSERT_TRUE(until([&] { return done; }));
    }
    void load() {
        bool done = false;
        intel->loadFromDisk([&] { done = true; });
        ASSERT_TRUE(until([&] { return done; }));
    }
    void ingest(std::initializer_list<EventSpec> specs) {
        std::vector<tolva::FlowEvent> batch;
        for (const auto& spec : specs) batch.push_back(flowEvent(spec));
        // The events go in as one batch, in the order given.
        model.model->connections().ingest(batch);
    }
    std::size_t settingsPushes() const {
        // Counts from the start of the journal, so compare it with an earlier count to see what
        // one step pushed.
        return static_cast<std::size_t>(std::ranges::count(model.services.journal, "link.settings"));
    }

    IntelServer server;
    ModelFixture model;
    tolva::testing::TemporaryFolder folder;
    std::shared_ptr<ManualGuiQueue> gui = std::make_shared<ManualGuiQueue>();
    std::shared_ptr<FakeInstalledApps> installed = std::make_shared<FakeInstalledApps>();
    // Declared last and so destroyed first, while the model, server, folder and queue it was given
    // still exist.
    std::unique_ptr<ThreatIntelService> intel;
};

}  // namespace sentora::testing
