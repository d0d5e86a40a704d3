// Globe projection, the vendor table and the neighbour cache parser.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ResourceLocator.h"
#include "compression/LZFSE.h"
#include "geo/Ortho.h"
#include "lan/ARPTable.h"
#include "lan/OUIVendorLookup.h"

namespace tolva {
namespace {

// One projection per call, as the renderer does for every land dot of every frame.
void BM_OrthoProject(benchmark::State& state) {
    const Ortho globe{0.8, 0.04, 240, {400, 300}};
    std::vector<std::pair<double, double>> places;
    for (int lat = -80; lat <= 80; lat += 4) {
        for (int lon = -180; lon < 180; lon += 4) places.emplace_back(lat * 0.0174533, lon * 0.0174533);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [lat, lon] = places[i];
        benchmark::DoNotOptimize(globe.project(lat, lon, 0.05));
        i = i + 1 == places.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrthoProject);

std::filesystem::path vendorResource() {
    return platform::ResourceLocator::forModule("TolvaCore").resource("oui-vendors", "lzfse").value_or("");
}

// The whole first use of the shared table: read, decompress, check UTF-8, fill the map.
void BM_VendorTableLoad(benchmark::State& state) {
    const auto file = vendorResource();
    std::size_t entries = 0;
    for (auto _ : state) entries = OUIVendorLookup::load(file).size();
    if (entries == 0) state.SkipWithError("the oui-vendors resource is missing");
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_VendorTableLoad)->Unit(benchmark::kMillisecond);

void BM_VendorLookup(benchmark::State& state) {
    const OUIVendorLookup vendors(OUIVendorLookup::load(vendorResource()));
    const char* addresses[] = {"00:1B:2C:0D:0E:0F", "B8:27:EB:12:34:56", "F4:BD:9E:00:00:01", "00:11:22:33:44:55"};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(vendors.lookup(addresses[i++ & 3]));
}
BENCHMARK(BM_VendorLookup);

// A full cache of 1,000 neighbours as the arp tool prints them.
void BM_ARPParse1000(benchmark::State& state) {
    std::string output;
    for (int n = 0; n < 1000; ++n) {
        char line[96];
        std::snprintf(line, sizeof line, "? (10.1.%d.%d) at 0:1b:2c:%x:%x:f [ether] on eth0\n", n / 250, n % 250 + 1,
                      n >> 8, n & 0xFF);
        output += line;
    }
    for (auto _ : state) benchmark::DoNotOptimize(ARPTable::parse(output));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ARPParse1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolva
