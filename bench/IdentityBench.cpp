#include <benchmark/benchmark.h>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "DpkgDatabase.h"
#include "ImageDigests.h"
#include "PackageProvenance.h"
#include "ProcessCode.h"
#include "Volumes.h"
#include "attribution/AuditToken.h"
#include "attribution/IdentityResolver.h"
#include "support/SpawnedProcess.h"

namespace {

using tolva::AuditToken;
using tolva::IdentityResolver;
using tolva::testing::SpawnedProcess;
namespace platform = tolva::platform;

std::shared_ptr<spdlog::logger> silentLog() {
    return std::make_shared<spdlog::logger>("identity-bench", std::make_shared<spdlog::sinks::null_sink_mt>());
}

std::vector<std::uint8_t> tokenOf(pid_t pid) {
    const auto version = platform::LinuxProcessCode().version(pid);
    return AuditToken{.pid = pid, .pidVersion = version.value_or(0)}.bytes();
}

IdentityResolver::Platform systemPlatform(
    std::shared_ptr<platform::DpkgDatabase> packages, std::shared_ptr<platform::ImageDigests> digests,
    std::shared_ptr<platform::DistributionPackages> distribution = std::make_shared<platform::DistributionPackages>()) {
    return {std::make_shared<platform::LinuxProcessCode>(),
            std::make_shared<platform::PackageProvenance>(std::move(packages), std::move(distribution),
                                                          std::move(digests), platform::PackageProvenance::Locations{}),
            std::make_shared<platform::LinuxVolumes>()};
}

// A flow of a process already resolved: the cost on every flow after its first. Argument 0: a
// packaged program with a short path; 1: this benchmark's own program, with a longer one.
void BM_IdentityResolveHit(benchmark::State& state) {
    SpawnedProcess sleeper({"/usr/bin/sleep", "600"});
    const pid_t pid = state.range(0) == 0 ? sleeper.pid() : getpid();
    IdentityResolver resolver(
        systemPlatform(std::make_shared<platform::DpkgDatabase>(), std::make_shared<platform::ImageDigests>()),
        silentLog());
    const auto token = tokenOf(pid);
    const std::span<const std::uint8_t> bytes(token);
    state.SetLabel(resolver.resolve(bytes).app.path);
    for (auto _ : state) benchmark::DoNotOptimize(resolver.resolve(bytes));
}
BENCHMARK(BM_IdentityResolveHit)->Arg(0)->Arg(1);

// The first flow of a new process of a large packaged program (the Python interpreter). With
// argument 1 its checksum is already known (another process ran the same file); with 0 the
// file is read and hashed. The package index is built before timing.
void BM_IdentityResolveMissPackaged(benchmark::State& state) {
    const bool checksumKnown = state.range(0) == 1;
    SpawnedProcess python({"/usr/bin/python3", "-c", "import time; time.sleep(600)"});
    const auto packages = std::make_shared<platform::DpkgDatabase>();
    const auto distribution = std::make_shared<platform::DistributionPackages>();
    auto digests = std::make_shared<platform::ImageDigests>();
    const auto token = tokenOf(python.pid());
    const std::span<const std::uint8_t> bytes(token);
    IdentityResolver(systemPlatform(packages, digests, distribution), silentLog()).resolve(bytes);
    const auto log = silentLog();
    for (auto _ : state) {
        if (!checksumKnown) digests = std::make_shared<platform::ImageDigests>();
        IdentityResolver resolver(systemPlatform(packages, digests, distribution), log);
        benchmark::DoNotOptimize(resolver.resolve(bytes));
    }
    state.counters["hashed"] = static_cast<double>(digests->filesHashed());
}
BENCHMARK(BM_IdentityResolveMissPackaged)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Reading every package list of this machine: the first miss after start, and after a change.
void BM_DpkgIndexBuild(benchmark::State& state) {
    for (auto _ : state) {
        platform::DpkgDatabase packages;
        benchmark::DoNotOptimize(packages.owners("/usr/bin/sleep"));
    }
}
BENCHMARK(BM_DpkgIndexBuild)->Unit(benchmark::kMillisecond);

// Reading dpkg's status and apt's lists to learn which packages the distribution ships: done
// ahead, in the background, at start and after each change.
void BM_DistributionPackagesRead(benchmark::State& state) {
    for (auto _ : state) {
        platform::DistributionPackages distribution;
        benchmark::DoNotOptimize(distribution.ships("coreutils"));
    }
}
BENCHMARK(BM_DistributionPackagesRead)->Unit(benchmark::kMillisecond);

// The external-drive question asked for every flow context, its volume already judged.
void BM_IsOnExternalDriveHit(benchmark::State& state) {
    IdentityResolver resolver(
        systemPlatform(std::make_shared<platform::DpkgDatabase>(), std::make_shared<platform::ImageDigests>()),
        silentLog());
    resolver.isOnExternalDrive("/usr/bin/sleep");
    for (auto _ : state) benchmark::DoNotOptimize(resolver.isOnExternalDrive("/usr/bin/sleep"));
}
BENCHMARK(BM_IsOnExternalDriveHit);

}  // namespace
