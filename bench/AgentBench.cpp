#include <benchmark/benchmark.h>

#include <unistd.h>

#include "agents/AgentProcessResolver.h"
#include "identity/AppIdentity.h"

namespace {

const tolva::AppIdentity unsignedProgram{std::nullopt, std::nullopt, "/usr/bin/curl", true, false};

// A new flow of a process the resolver answered within the minute: the cached answer, after
// reading the process's start time so that a reused id is never answered from the cache.
void agentResolverHit(benchmark::State& state) {
    tolva::AgentProcessResolver resolver;
    const auto pid = static_cast<std::int32_t>(getpid());
    const auto now = tolva::Date::now();
    resolver.resolve(unsignedProgram, pid, now);
    for (auto _ : state) benchmark::DoNotOptimize(resolver.resolve(unsignedProgram, pid, now));
}
BENCHMARK(agentResolverHit);

// A new flow of a process not seen for a minute: the walk up this benchmark's own chain of
// parents on the real /proc (up to eight programs, and the arguments of script runtimes).
void agentResolverMiss(benchmark::State& state) {
    tolva::AgentProcessResolver resolver;
    const auto pid = static_cast<std::int32_t>(getpid());
    auto now = tolva::Date::now();
    for (auto _ : state) {
        now = now.addingSeconds(tolva::AgentProcessResolver::entryLifetime);
        benchmark::DoNotOptimize(resolver.resolve(unsignedProgram, pid, now));
    }
}
BENCHMARK(agentResolverMiss);

}  // namespace
